// The main window's commands that open files, dialogs and links.
#include <QDesktopServices>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>

#include "analysis/zv_data_analyst_form.h"
#include "app/about_box.h"
#include "app/analysis_packet_source.h"
#include "app/max_memory_form.h"
#include "app/zelvoran_main_form.h"
#include "engine/packets/memory_limit.h"
#include "generator/packet_generator_form.h"
#include "options/addr_book_form.h"
#include "options/option_form.h"
#include "widgets/help_links.h"

void TZelvoranMainForm::Open1Click() {
  // Every kind the readers know first; the kind is told by the file's bytes, so a name
  // typed without extension is opened as typed.
  QFileDialog OpenDataDialog(this, "Open", QString(),
                             "All capture files (*.zvd *.pcap *.pcapng *.cap);;pcapng (*.pcapng);;pcap (*.pcap *.cap);;"
                             "Capture data file (*.zvd);;All Files (*)");
  OpenDataDialog.setObjectName("OpenDataDialog");
  OpenDataDialog.setFileMode(QFileDialog::ExistingFile);
  OpenDataDialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A cancelled dialog, or one with no file selected, opens nothing.
  if (OpenDataDialog.exec() != QDialog::Accepted || OpenDataDialog.selectedFiles().isEmpty()) return;
  OpenCaptureFile(OpenDataDialog.selectedFiles().first());
}

// The dialog works in kilobytes: the byte limit is divided by 1024 for display and the entered
// value multiplied back, so 65536 becomes 67108864 bytes. Values below kSmallestMemoryLimit are
// raised to it before being written through PsWriteMaxMemoryUsage and shown.
void TZelvoranMainForm::MemorySettingBtnClick() {
  TMaxMemoryForm dialog(this);
  dialog.valueEdit()->setValue(static_cast<int>(memory_.Limit / 1024));
  if (dialog.exec() != QDialog::Accepted) return;
  uint64_t limit = static_cast<uint64_t>(dialog.valueEdit()->value()) * 1024;
  memory_.Limit = static_cast<DWORD>(std::max<uint64_t>(limit, kSmallestMemoryLimit));
  PsWriteMaxMemoryUsage(memory_.Limit);
  RefreshMemoryText();
}

// The data pattern dialog reads the packets of the active analysis window, or of the
// capture window when no analysis window is active.
void TZelvoranMainForm::OptionsMenuItemClick() {
  QMdiSubWindow* active = mdiArea_->activeSubWindow();
  // When the active child holds some other kind of window, qobject_cast yields null and the
  // capture window's packets are used; both may be null, and the source then reports no packets.
  auto* window = active == nullptr ? nullptr : qobject_cast<TZVDataAnalystForm*>(active->widget());
  AnalysisPacketSource packets(window != nullptr ? window : captureWindow_.data());
  // packets lives on this stack frame, which outlasts the modal exec; each profile change the
  // options window reports refreshes the profile box.
  TOptionForm options(&packets, [this] { RefreshProfileBox(); }, this);
  options.exec();
}

void TZelvoranMainForm::Help1Click() { QDesktopServices::openUrl(HelpPageUrl()); }

// The bug and suggestion items open the same support mail link and differ only in its subject.
void TZelvoranMainForm::SubmitBUG1Click() { QDesktopServices::openUrl(SupportMailUrl(kBugSubject)); }

void TZelvoranMainForm::SomeAdvise1Click() { QDesktopServices::openUrl(SupportMailUrl(kSuggestionSubject)); }

void TZelvoranMainForm::HomePage1Click() { QDesktopServices::openUrl(QUrl(kHomePage)); }

void TZelvoranMainForm::About2Click() {
  TAboutBox about(this);
  about.exec();
}

void TZelvoranMainForm::AddressBook1Click() {
  TAddrBookForm addressBook(TAddrBookForm::Mode::Normal, this);
  addressBook.exec();
}

// qobject_cast gives null when generatorWindow_ holds nothing or a widget of another type.
TPacketGeneratorForm* TZelvoranMainForm::PacketGeneratorWindow() const {
  return qobject_cast<TPacketGeneratorForm*>(generatorWindow_.data());
}

// A single generator window: it is made on first use, and its frame is deleted with it when
// closed, so a later click makes a new one.
void TZelvoranMainForm::PktGenMenuItemClick() {
  if (generatorWindow_ == nullptr) {
    auto* window = new TPacketGeneratorForm;
    QMdiSubWindow* child = mdiArea_->addSubWindow(window);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setMinimumWidth(TPacketGeneratorForm::kSmallestWidth);
    generatorWindow_ = window;
  }
  // The form's parent is the QMdiSubWindow frame addSubWindow created; showing and activating that
  // frame brings an existing generator window forward.
  QWidget* frame = generatorWindow_->parentWidget();
  frame->show();
  mdiArea_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame));
}

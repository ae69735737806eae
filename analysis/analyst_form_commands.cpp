// The analysis window's commands: saving and exporting the packet list, saving and
// copying the selected packet, copying the decode tree, and font changes.
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QTreeWidget>

#include "analysis/packet_list_model.h"
#include "analysis/save_dialogs.h"
#include "analysis/tree_copy_text.h"
#include "analysis/zv_data_analyst_form.h"
#include "engine/io/file_failure_text.h"
#include "engine/core/status.h"
#include "engine/export/hex_dump.h"
#include "engine/export/packet_export.h"
#include "engine/files/capture_file_saving.h"
#include "platform/file_replacement.h"
#include "widgets/hex_editor.h"

namespace {

// The export dialog's filters, in the order it lists them.
constexpr int kHtmlFilter = 0;
// Any other index, such as 2 for the text filter, falls through to the plain-text export in
// ExportBtnClick.
constexpr int kCsvFilter = 1;

// A font one step larger or smaller, in pixels or points as the font is measured; a
// size of one is not lowered.
QFont ResizedFont(QFont font, int step) {
  // pixelSize() is -1 for a font sized in points, so this test picks the unit to change. For
  // example, a 12-pixel font with step -1 becomes 11 pixels, while a 1-point font with step -1
  // stays at 1 point.
  if (font.pixelSize() > 0) {
    if (font.pixelSize() + step >= 1) font.setPixelSize(font.pixelSize() + step);
  } else if (font.pointSize() + step >= 1) {
    font.setPointSize(font.pointSize() + step);
  }
  return font;
}

// Both skip counts go into one warning, so a save that dropped packets for both reasons shows a
// single message box. When both counts are zero, nothing is shown.
void ReportPcapLeftovers(const PcapWriteReport& report) {
  std::string text;
  if (report.skippedNoLinkType != 0) {
    text += std::to_string(report.skippedNoLinkType) +
            " connection monitor packets cannot be written to a pcap or pcapng file and were left out.\n";
  }
  if (report.skippedTooLong != 0) {
    text += std::to_string(report.skippedTooLong) + " frames too long for a pcap or pcapng file were left out.\n";
  }
  if (!text.empty()) ShowMessage(MessageKind::Warning, "Warning", text);
}

}  // namespace

void TZVDataAnalystForm::SaveBtnClick() { SaveCapture(); }

// Returns true only when the file was written with a success status and no mixed link types.
// unsavedCapture_ is cleared only on that path, so a caller can rely on the result to know whether
// the capture is still unsaved.
bool TZVDataAnalystForm::SaveCapture() {
  const QString path = AskCaptureSavePath(this);
  if (path.isEmpty()) return false;
  PcapWriteReport report;
  int status = SaveCaptureFile(path.toStdString(), model_->Packets(), &report);
  // This flag is checked before the status, so a capture with mixed link types shows only this
  // warning and returns false whatever SaveCaptureFile returned.
  if (report.mixedLinkTypes) {
    ShowMessage(MessageKind::Warning, "Warning", MixedLinkTypesMessage(path.toStdString(), report));
    return false;
  }
  if (status != PS_SUCCESS) {
    ShowWriteFailure(status == PS_CANNOT_CREATE_FILE ? "Can not create output file!" : "Fail to save captured packets!",
                     path.toStdString());
    return false;
  }
  // Left-out packets are reported only after a successful write, never together with a failure
  // message.
  ReportPcapLeftovers(report);
  unsavedCapture_ = false;
  return true;
}

void TZVDataAnalystForm::ExportBtnClick() {
  // "Html Files(*.htm)|*.htm|Comma delimited files(*.csv)|*.csv|Text Files(*.txt)|*.txt"
  SaveChoice choice = AskSavePath(this, "ExportDialog", "Export",
                                  "Html Files (*.htm);;Comma delimited files (*.csv);;"
                                  "Text Files (*.txt)",
                                  "txt");
  // An empty path means the dialog was cancelled.
  if (choice.path.isEmpty()) return;
  if (choice.filterIndex == kHtmlFilter) {
    // The HTML report runs its own options dialog, wait cursor and failure message, so it returns
    // before the cursor below is set.
    ExportHtmlReport(choice.path);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string path = choice.path.toStdString();
  int status = choice.filterIndex == kCsvFilter ? ExportPacketsCsv(path, model_->Packets())
                                                : ExportPacketsText(path, model_->Packets());
  // The cursor is restored before any failure message, so the message box does not appear under a
  // busy cursor.
  QApplication::restoreOverrideCursor();
  if (status != PS_SUCCESS) ShowWriteFailure("Fail to export packets!", path);
}

void TZVDataAnalystForm::SaveRawPacketClick() {
  // ShownPacket gives null when no packet is shown; the hex menu disables this item in that case
  // too.
  const ZV_CATPURE_DATA_PACKET* packet = ShownPacket();
  if (packet == nullptr) return;
  SaveChoice choice = AskSavePath(this, "SaveRawDialog", "Save raw packet", "All Files (*)", QString());
  if (choice.path.isEmpty()) return;
  // Writes exactly CapturedLength bytes of the frame, unformatted.
  if (!zv::platform::WriteFileAtomically(choice.path.toStdString(), packet->Frame, packet->Header.CapturedLength)) {
    ShowWriteFailure("Can not create output file!", choice.path.toStdString());
  }
}

void TZVDataAnalystForm::SavePacketTextClick() {
  const ZV_CATPURE_DATA_PACKET* packet = ShownPacket();
  if (packet == nullptr) return;
  SaveChoice choice =
      AskSavePath(this, "SaveTextDialog", "Save", "Text File (*.txt);;All Files (*)", QString());
  if (choice.path.isEmpty()) return;
  std::string dump = FormatHexDump(packet->Frame, packet->Header.CapturedLength, false);
  if (!zv::platform::WriteFileAtomically(choice.path.toStdString(), dump.data(), dump.size())) {
    ShowWriteFailure("Can not create output file!", choice.path.toStdString());
  }
}

void TZVDataAnalystForm::CopyToClipboardClick() {
  const ZV_CATPURE_DATA_PACKET* packet = ShownPacket();
  if (packet == nullptr) return;
  std::string dump = FormatHexDump(packet->Frame, packet->Header.CapturedLength, false);
  // fromLatin1 maps each byte of the dump onto one character.
  QApplication::clipboard()->setText(QString::fromLatin1(dump.data(), static_cast<qsizetype>(dump.size())));
}

void TZVDataAnalystForm::HexFontClick() {
  bool chosen = false;
  // The dialog opens on the current font; chosen stays false on cancel, which leaves the font
  // unchanged.
  QFont font = QFontDialog::getFont(&chosen, DataHexEditor->font(), this);
  if (!chosen) return;
  DataHexEditor->setFont(font);
  ShowAgain();
}

void TZVDataAnalystForm::HexIncreaseFontClick() {
  DataHexEditor->setFont(ResizedFont(DataHexEditor->font(), 1));
  ShowAgain();
}

void TZVDataAnalystForm::HexDecreaseFontClick() {
  DataHexEditor->setFont(ResizedFont(DataHexEditor->font(), -1));
  ShowAgain();
}

// Copies the whole tree whatever item is current.
void TZVDataAnalystForm::CopyAllClick() { QApplication::clipboard()->setText(WholeTreeText(*DataTreeView)); }

void TZVDataAnalystForm::CopyNodeClick() {
  // Does nothing when the tree has no current item.
  if (QTreeWidgetItem* item = DataTreeView->currentItem()) QApplication::clipboard()->setText(NodeText(*item));
}

void TZVDataAnalystForm::CopyNodeWithChildrenClick() {
  if (QTreeWidgetItem* item = DataTreeView->currentItem()) {
    QApplication::clipboard()->setText(NodeWithDescendantsText(*item));
  }
}

void TZVDataAnalystForm::TreeFontClick() {
  bool chosen = false;
  QFont font = QFontDialog::getFont(&chosen, DataTreeView->font(), this);
  if (chosen) DataTreeView->setFont(font);
}

// Unlike the hex view's font handlers, the tree's font changes do not call ShowAgain.
void TZVDataAnalystForm::TreeIncreaseFontClick() { DataTreeView->setFont(ResizedFont(DataTreeView->font(), 1)); }

void TZVDataAnalystForm::TreeDecreaseFontClick() { DataTreeView->setFont(ResizedFont(DataTreeView->font(), -1)); }

// The analysis window's life: its settings in the window-layout record, closing, and
// giving back what it held when it is destroyed.
#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>

#include "analysis/data_string_grid.h"
#include "analysis/display_filter/packet_list_filter.h"
#include "analysis/packet_list_model.h"
#include "analysis/statistics/statistics_pages.h"
#include "analysis/unsaved_packets_query.h"
#include "analysis/zv_data_analyst_form.h"
#include "platform/heap_release.h"
#include "widgets/hex_editor.h"
#include "widgets/shell_services.h"
#include "widgets/window_layout.h"

namespace {

// Clamps a stored DWORD to INT_MAX, so a value such as 0x80000000 becomes 2147483647 rather than
// turning negative when it is used as a coordinate or size.
int AsInt(DWORD value) { return static_cast<int>(std::min<DWORD>(value, INT_MAX)); }

}  // namespace

// The order matters here. Loading is switched off and both timers are stopped first, so that no
// timer slot runs on a window being torn down. The live listener is then unregistered before the
// list's packets are given back. The shell is told only when the window was capturing live.
TZVDataAnalystForm::~TZVDataAnalystForm() {
  loading_ = false;
  ProcessTimer->stop();
  Timer1->stop();
  ShellServices* shell = MainWindowServices();
  if (IsLive()) {
    StopLiveCapture();
    if (shell != nullptr) shell->CaptureWindowDestroyed(this);
  }
  // The decode tree is freed while the packet it was built from still exists; only after that is
  // the list emptied.
  ClearPacketView();
  GiveBackListedPackets();
  ReleaseQueuedPackets();
  // Once the window's controls are gone too, their freed memory goes back to the system.
  QTimer::singleShot(0, qApp, &zv::platform::ReleaseFreeHeapMemory);
}

// The filter hears of the clearing before the model drops its packets, and the selection index is
// reset with them. The memory bookkeeping needs the shell: without one, keptBytes_ stays as it is.
// With one, it is zeroed, so a second call gives back nothing more.
void TZVDataAnalystForm::GiveBackListedPackets() {
  listFilter_->ListCleared();
  model_->Clear();
  selectedPacket_ = -1;
  ShellServices* shell = MainWindowServices();
  if (shell == nullptr) return;
  shell->Memory().GiveBack(keptBytes_);
  keptBytes_ = 0;
  shell->RefreshMemoryText();
}

// Returns true without asking when nothing is unsaved or the list is empty. With Save, the result
// of saving decides, so a failed save keeps the window open. Cancel falls through to false.
bool TZVDataAnalystForm::ConfirmCloseWithUnsavedPackets() {
  if (!unsavedCapture_ || model_->Packets().empty()) return true;
  switch (AskAboutUnsavedPackets(this, model_->Packets().size())) {
    case UnsavedPacketsAnswer::Save:
      return SaveCapture();
    case UnsavedPacketsAnswer::Discard:
      unsavedCapture_ = false;  // asked once: the program's exit does not ask again
      return true;
    case UnsavedPacketsAnswer::Cancel:
      break;
  }
  return false;
}

// An ignored event keeps the window open. The view is cleared before the settings are stored.
void TZVDataAnalystForm::closeEvent(QCloseEvent* event) {
  if (!ConfirmCloseWithUnsavedPackets()) {
    event->ignore();
    return;
  }
  ClearPacketView();
  StoreWindowSettings();
  event->accept();
}

// frame_ is kept for StoreWindowSettings. A stored width and height of both zero means no geometry
// was ever stored, so the frame keeps its own. Pane sizes are applied on the next pass of the
// event loop, after the frame has been shown and laid out.
void TZVDataAnalystForm::ApplyWindowSettings(QMdiSubWindow* frame) {
  frame_ = frame;
  const ZV_WINDOW_LAYOUT& layout = WindowLayout();
  if (layout.IsPktWndMax != 0) {
    frame->showMaximized();
  } else {
    if (layout.PktWnd_Width != 0 || layout.PktWnd_Height != 0) {
      frame->setGeometry(AsInt(layout.PktWnd_Left), AsInt(layout.PktWnd_Top), AsInt(layout.PktWnd_Width),
                         AsInt(layout.PktWnd_Height));
    }
    frame->show();
  }
  if (layout.PktViewMode > TreeRight) return;  // the designed layout, no stored sizes
  ApplyViewMode(static_cast<ViewMode>(layout.PktViewMode));
  pendingSizes_ = true;
  QTimer::singleShot(0, this, &TZVDataAnalystForm::ApplyStoredPaneSizes);
}

// While the window is maximised, the stored left, top, width and height keep their earlier values,
// so the last normal geometry survives.
void TZVDataAnalystForm::StoreWindowSettings() {
  ZV_WINDOW_LAYOUT& layout = WindowLayout();
  const bool maximised = frame_ != nullptr && frame_->isMaximized();
  layout.IsPktWndMax = maximised ? 1 : 0;
  if (!maximised && frame_ != nullptr) {
    const QRect geometry = frame_->geometry();
    layout.PktWnd_Left = static_cast<DWORD>(geometry.left());
    layout.PktWnd_Top = static_cast<DWORD>(geometry.top());
    layout.PktWnd_Width = static_cast<DWORD>(geometry.width());
    layout.PktWnd_Height = static_cast<DWORD>(geometry.height());
  }
  layout.PktViewMode = static_cast<DWORD>(viewMode_);
  StorePaneSizes(layout);
}

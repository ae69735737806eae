// The main window and the capture engine: the driver, the adapters and their selection,
// and live capture through analysis windows.
#include <QAction>
#include <QStringList>
#include <QToolButton>

#include "analysis/zv_data_analyst_form.h"
#include "app/select_adapter_form.h"
#include "app/zelvoran_main_form.h"
#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/driver_connection.h"
#include "engine/capture/open_adapters.h"
#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/startup/engine_startup.h"

// Initialize, then open the driver; the first failing status stops the chain and is shown, so the
// driver is never opened after a failed PsInitialize.
bool TZelvoranMainForm::StartEngine() {
  int status = PsInitialize();
  if (status == PS_SUCCESS) status = PsOpenDriver();
  if (status == PS_SUCCESS) return true;
  PsShowError(static_cast<DWORD>(status));
  return false;
}

// Fills adapterList_, which the select-adapter dialog later lists; an empty result is only warned
// about here.
void TZelvoranMainForm::EnumerateAdapters() {
  PsEnumerateAdapters(adapterList_);
  if (adapterList_.empty()) {
    ShowMessage(MessageKind::Warning, "Warning", "Warning: Not found network adapter on your system!\n");
  }
}

// Capture is stopped only while the engine reports it running; the driver is closed in either
// case.
void TZelvoranMainForm::StopEngineCapture() {
  if (PsIsCapturing() == PS_CAPTURE_RUNNING) PsStopCapture();
  PsCloseDriver();
}

// A cancelled dialog changes nothing. When accepted, the live capture window stops first and then
// the engine capture, so the new adapter set is selected on a stopped engine and capture restarts
// at once; each adapter returned in failures gets its own error box.
void TZelvoranMainForm::CaptureSelectAdapterClick() {
  TZVSelectAdapterForm dialog(adapterList_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  CaptureStopClick();
  if (PsIsCapturing() == PS_CAPTURE_RUNNING) PsStopCapture();
  PsSelectAdapters(dialog.ChosenAdapters());
  std::vector<ZV_ADAPTER_INFO> failures;
  PsStartCapture(failures);
  for (const ZV_ADAPTER_INFO& adapter : failures) {
    ShowMessage(MessageKind::Error, "ERROR",
                std::string("An error was occured while Zelvoran was opening \"") + adapter.AdapterDescription +
                    "\"adapter!");
  }
}

// The device names of the open adapters, for the capture window's title.
QString TZelvoranMainForm::OpenAdapterNames() {
  QStringList names;
  for (const ZV_ADAPTER_OPEN_BLOCK* adapter : OpenAdapters()) names << QString::fromStdString(adapter->DeviceName);
  return names.join(", ");
}

// Only one live capture window at a time. The window's title is set from the open adapter names
// before it registers for capture; afterwards the menu items and tool buttons are refreshed.
void TZelvoranMainForm::CaptureStartClick() {
  if (capturing_) {
    ShowMessage(MessageKind::Error, "Error", "Network data capturing have already begun!");
    return;
  }
  TZVDataAnalystForm* window = NewAnalysisWindow();
  captureWindow_ = window;
  window->SetSubject(OpenAdapterNames());
  window->StartLiveCapture();
  capturing_ = true;
  CaptureMenuClick();
}

void TZelvoranMainForm::CaptureStopClick() {
  if (!capturing_) return;
  // captureWindow_ may already be gone when its window was closed, yet capturing_ is still
  // cleared.
  if (captureWindow_ != nullptr) captureWindow_->StopLiveCapture();
  capturing_ = false;
  CaptureMenuClick();
}

// Each tool button copies the enabled state of its menu item, so both follow capturing_; this also
// runs each time the Capture menu is about to show.
void TZelvoranMainForm::CaptureMenuClick() {
  CaptureStartItem->setEnabled(!capturing_);
  CaptureStopItem->setEnabled(capturing_);
  CaptureStopViewItem->setEnabled(capturing_);
  CaptureToolButton->setEnabled(CaptureStartItem->isEnabled());
  CaptureStopToolButton->setEnabled(CaptureStopItem->isEnabled());
  CaptureStopViewToolButton->setEnabled(CaptureStopViewItem->isEnabled());
}

// Does nothing; its menu item and tool button are kept hidden and disabled.
void TZelvoranMainForm::CaptureStopViewClick() {}

// The analysis window as a capture instance: registered with the engine while it captures
// live; the capture thread then hands it every captured packet.
#include <QTimer>
#include <QToolButton>

#include "analysis/zv_data_analyst_form.h"
#include "engine/capture/capture_instances.h"
#include "widgets/analysis_images.h"

namespace {

int CapturedPacketCallback(void* window, ZV_CATPURE_DATA_PACKET* packet) {
  return static_cast<TZVDataAnalystForm*>(window)->OnCapturedPacket(packet);
}

}  // namespace

bool TZVDataAnalystForm::StartLiveCapture() {
  GiveBackListedPackets();
  const ZV_CAPTURE_LISTENER request{CapturedPacketCallback, 0};
  ZV_CAPTURE_INSTANCE* instance = nullptr;
  if (PsRegisterPacketListener(&request, this, &instance) != PS_SUCCESS || instance == nullptr) return false;
  captureInstance_ = instance;
  capturedLive_ = true;
  PauseBtn->setEnabled(true);
  SetPaused(false);
  Timer1Timer();
  Timer1->start();
  return true;
}

bool TZVDataAnalystForm::StopLiveCapture() {
  if (Timer1->isActive()) Timer1Timer();
  if (captureInstance_ == nullptr) return false;
  PsUnregisterPacketListener(captureInstance_);
  captureInstance_ = nullptr;
  PauseBtn->setIcon(AnalysisImage(kRunningImage));
  PauseBtn->setEnabled(false);
  UpdateLoadingState();
  return true;
}

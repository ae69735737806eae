/*
 * Runs a capture. PsStartCapture opens each selected adapter into the OpenAdapters list and starts
 * one thread that runs CaptureThreadProc over a copy of that list. PsStopCapture sets the stop
 * event, waits for the finished event, joins the thread and closes the adapters. The thread, its
 * two events and the open list are shared by these calls, and an empty open list marks capture as
 * stopped.
 */
#include "engine/capture/capture_control.h"

#include <memory>
#include <system_error>
#include <thread>

#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/adapter_open.h"
#include "engine/capture/capture_instances.h"
#include "engine/capture/capture_thread.h"
#include "engine/capture/driver_connection.h"
#include "engine/capture/open_adapters.h"
#include "platform/event.h"
#include "platform/thread_name.h"

namespace {

// Gives the capture thread 30 seconds to signal that it has finished.
constexpr int kStopLimitMs = 30000;

struct CaptureThreadState {
  std::thread thread;
  std::unique_ptr<zv::platform::ManualResetEvent> stopEvent;
  std::unique_ptr<zv::platform::ManualResetEvent> finished;
};

// Never destroyed: a thread still running when the process ends (a stop that timed out)
// is left to the process end instead of terminating it.
CaptureThreadState& ThreadState() {
  static auto* state = new CaptureThreadState;
  return *state;
}

void CloseOpenAdapters() {
  for (ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) PsCloseAdapter(block);
  OpenAdapters().clear();
}

bool StartCaptureThread() {
  CaptureThreadState& state = ThreadState();
  state.stopEvent = std::make_unique<zv::platform::ManualResetEvent>();
  state.finished = std::make_unique<zv::platform::ManualResetEvent>();
  if (!state.stopEvent->Valid() || !state.finished->Valid()) return false;
  try {
    // The lambda copies the open list, so later changes to OpenAdapters do not reach the thread.
    // finished points into the state, which is reset only after a join or when no thread was
    // started.
    state.thread = std::thread([adapters = OpenAdapters(), stop = state.stopEvent->Fd(), finished = state.finished.get()] {
      zv::platform::NameThisThread("zv-capture");
      CaptureThreadProc(adapters, stop);
      finished->Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

int PsStartCapture(std::vector<ZV_ADAPTER_INFO>& failures) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (!OpenAdapters().empty()) return PS_CAPTURE_RUNNING;
  if (SelectedAdapters().empty()) return PS_NO_ADAPTER_SELECTED;
  // failures is emptied only once the early checks have passed.
  failures.clear();
  for (const ZV_ADAPTER_INFO& info : SelectedAdapters()) {
    ZV_ADAPTER_OPEN_BLOCK* block = nullptr;
    if (PsOpenAdapter(info, &block) == PS_SUCCESS) {
      OpenAdapters().push_back(block);
    } else {
      failures.push_back(info);
    }
  }
  if (OpenAdapters().empty()) return PS_FAILURE;
  // Adapters opened while receivers exist deliver to them at once.
  if (HasCaptureInstances()) PsSetCaptureMode(1);
  if (!StartCaptureThread()) {
    CloseOpenAdapters();
    // No thread was started, so the state can be reset without a join.
    ThreadState() = CaptureThreadState{};
    return PS_INSUFFICIENT_MEMORY;
  }
  return PS_SUCCESS;
}

int PsStopCapture() {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (OpenAdapters().empty()) return PS_SUCCESS;
  CaptureThreadState& state = ThreadState();
  if (!state.thread.joinable() || state.stopEvent == nullptr) return PS_FAILURE;
  state.stopEvent->Set();
  int finished = state.finished->Fd();
  // On timeout the thread, the events and the adapters all stay as they are, so a later
  // PsStopCapture can wait again.
  if (zv::platform::WaitForAny(&finished, 1, kStopLimitMs) != 0) return PS_TIMEOUT;
  state.thread.join();
  CloseOpenAdapters();
  state = CaptureThreadState{};
  return PS_SUCCESS;
}

int PsIsCapturing() {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  return OpenAdapters().empty() ? PS_SUCCESS : PS_CAPTURE_RUNNING;
}

/*
 * Keeps the registered connection listeners and the monitor thread that feeds them. Registering
 * the first listener starts the thread; removing the last one signals its stop event and waits up
 * to kStopLimitMs for its finished event. Listeners() is guarded by ListenerLock, which
 * PsDeliverConnectionPacket also holds while calling each callback. The thread state is
 * module-static. After a timed-out stop it keeps the running thread and its events until a later
 * start finds the thread finished.
 */
#include "engine/connections/connection_listeners.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_monitor_thread.h"
#include "engine/core/engine_state.h"
#include "platform/event.h"
#include "platform/thread_name.h"

namespace {

// 30 seconds, in milliseconds, for the stop wait.
constexpr int kStopLimitMs = 30000;

struct MonitorThreadState {
  std::thread thread;
  std::unique_ptr<zv::platform::ManualResetEvent> stopEvent;
  std::unique_ptr<zv::platform::ManualResetEvent> finished;
};

// Never destroyed: a thread left running after a stop that timed out stays valid to the
// process end.
MonitorThreadState& ThreadState() {
  static auto* state = new MonitorThreadState;
  return *state;
}

std::vector<ZV_CONNECTION_CAPTURE_TABLE>& Listeners() {
  // Also heap-allocated and never freed, so a thread still delivering at process end never meets a
  // destroyed vector.
  static auto* listeners = new std::vector<ZV_CONNECTION_CAPTURE_TABLE>;
  return *listeners;
}

bool StartMonitorThread() {
  MonitorThreadState& state = ThreadState();
  // A joinable thread is either still running or has already set its finished event; only the
  // second case is joined and replaced.
  if (state.thread.joinable()) {
    if (!state.finished->IsSet()) return true;  // still running (a stop that timed out)
    state.thread.join();                        // ended on a failed wait: start anew
  }
  state.stopEvent = std::make_unique<zv::platform::ManualResetEvent>();
  state.finished = std::make_unique<zv::platform::ManualResetEvent>();
  // The thread gets fresh events each start; if either could not be created, no thread starts.
  if (!state.stopEvent->Valid() || !state.finished->Valid()) return false;
  try {
    // The lambda takes the stop descriptor and a raw pointer to the finished event. Both stay
    // valid because the state keeps the events until the thread has been joined.
    state.thread = std::thread([stop = state.stopEvent->Fd(), finished = state.finished.get()] {
      zv::platform::NameThisThread("zv-connmonitor");
      ConnectionMonitorProc(stop);
      finished->Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int StopMonitorThread() {
  MonitorThreadState& state = ThreadState();
  if (!state.thread.joinable()) return PS_SUCCESS;
  state.stopEvent->Set();
  int finished = state.finished->Fd();
  // Any nonzero wait result is reported as a timeout, and the thread and its events are kept.
  if (zv::platform::WaitForAny(&finished, 1, kStopLimitMs) != 0) return PS_TIMEOUT;
  state.thread.join();
  // Resetting the state drops the joined thread and destroys both events.
  state = MonitorThreadState{};
  return PS_SUCCESS;
}

}  // namespace

int PsRegisterConnectionListener(PS_CONNECTION_CALLBACK callback, void* userData) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (callback == nullptr) return PS_INVALID_PARAMETER;
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(ListenerLock());
    // Whether the list was empty is read under the same lock as the append, so only one caller
    // sees itself as first.
    first = Listeners().empty();
    Listeners().push_back(ZV_CONNECTION_CAPTURE_TABLE{callback, userData});
  }
  // On a failed start the new entry is removed again, leaving the list as it was.
  if (first && !StartMonitorThread()) {
    PsUnregisterConnectionListener(callback);
    return PS_INSUFFICIENT_MEMORY;
  }
  return PS_SUCCESS;
}

int PsUnregisterConnectionListener(PS_CONNECTION_CALLBACK callback) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  bool last = false;
  {
    std::lock_guard<std::mutex> lock(ListenerLock());
    std::vector<ZV_CONNECTION_CAPTURE_TABLE>& listeners = Listeners();
    auto found = std::find_if(listeners.begin(), listeners.end(),
                              [&](const ZV_CONNECTION_CAPTURE_TABLE& entry) { return entry.Callback == callback; });
    if (found == listeners.end()) return PS_FAILURE;
    listeners.erase(found);
    last = listeners.empty();
  }
  // Outside the lock: the thread may be delivering under it.
  return last ? StopMonitorThread() : PS_SUCCESS;
}

void PsDeliverConnectionPacket(CAPTURE_CONNECTION_PACKET* packet) {
  std::lock_guard<std::mutex> lock(ListenerLock());
  // Callbacks run with the lock held, so a callback that registers or unregisters would lock it a
  // second time from the same thread.
  for (const ZV_CONNECTION_CAPTURE_TABLE& listener : Listeners()) listener.Callback(listener.UserData, packet);
}

bool ConnectionMonitorRunning() { return ThreadState().thread.joinable(); }

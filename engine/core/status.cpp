/*
 * Maps status codes to fixed English texts and routes user messages through one replaceable hook.
 * The hook is guarded by a mutex, and messages fall back to stderr when no hook is installed.
 */
#include "engine/core/status.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/core/engine_state.h"

namespace {

// Expected driver version shown in the text of PS_DRIVER_VERSION.
constexpr unsigned kExpectedDriverMajor = 0;
// With "%x.%02x", major 0 and minor 0x103 print as "v0.103".
constexpr unsigned kExpectedDriverMinor = 0x103;

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

MessageHook& InstalledHook() {
  static MessageHook hook;
  return hook;
}

}  // namespace

const char* PsGetErrorText(DWORD code) {
  switch (code) {
    case PS_SUCCESS: return "Operation successfully!";
    case PS_FAILURE: return "Operation failure!";
    case PS_UNSUPPORTED_SYSTEM: return "Unsupport this system!";
    case PS_NOT_INITIALIZED: return "Uninitialize!";
    case PS_CANNOT_OPEN_DRIVER: return "Can't open driver!";
    case PS_CANNOT_QUERY_DRIVER_MODE: return "Can't query open driver running mode!";
    case PS_ENUMERATE_ADAPTERS_FAILED: return "Enumerate network adapters failure!";
    case PS_NO_ADAPTERS: return "Not found network adapters in system!";
    case PS_CAPTURE_RUNNING: return "Capturing operation have already begun!";
    case PS_INSUFFICIENT_MEMORY: return "Insufficient memory!";
    // The text is rebuilt in the engine's shared status buffer on each call, so the returned
    // pointer refers to that buffer rather than a literal.
    case PS_DRIVER_VERSION: {
      char* buffer = EngineStatusTextBuffer();
      std::snprintf(buffer, kStatusTextBufferSize, "The driver version is not support. Expect v%x.%02x",
                    kExpectedDriverMajor, kExpectedDriverMinor);
      return buffer;
    }
    default: return "Unknown error!";
  }
}

void PsShowError(DWORD code) { ShowMessage(MessageKind::Error, "ERROR", PsGetErrorText(code)); }

void SetMessageHook(MessageHook hook) {
  std::lock_guard<std::mutex> lock(HookMutex());
  InstalledHook() = std::move(hook);
}

bool ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) {
  // The hook is copied under the lock and called after the lock is released. A hook may therefore
  // call SetMessageHook or ShowMessage itself, and a concurrent replacement does not affect a call
  // already running.
  MessageHook hook;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    hook = InstalledHook();
  }
  if (hook) return hook(kind, caption, text);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // Without a hook the result is false, so a Question counts as not OK.
  return false;
}

/*
 * Keeps each thread's last failure in thread-local storage, so Fail on one thread never overwrites
 * another thread's reason. Reports go to one process-wide handler guarded by a mutex, or to
 * standard error when no handler is set.
 */
#include "platform/driver/driver_reports.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace zv::driver {

namespace {

struct ThreadError {
  DriverError error = DriverError::None;
  std::string text;
};

ThreadError& CurrentError() {
  thread_local ThreadError error;
  return error;
}

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& Handler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

}  // namespace

bool Fail(DriverError error, const std::string& text) {
  CurrentError() = ThreadError{error, text};
  return false;
}

void ClearLastError() { CurrentError() = ThreadError{}; }

DriverError LastError() { return CurrentError().error; }
const std::string& LastErrorText() { return CurrentError().text; }

void SetDiagnosticHandler(std::function<void(const std::string& text)> handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  Handler() = std::move(handler);
}

void Report(const std::string& text) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  // An empty std::function means no handler is set, and that includes an empty handler passed to
  // SetDiagnosticHandler.
  if (Handler()) {
    Handler()(text);
  } else {
    std::fprintf(stderr, "zelvoran driver: %s\n", text.c_str());
  }
}

}  // namespace zv::driver

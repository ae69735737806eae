// Manual-reset events on eventfd, and waiting for the first of several descriptors.
#pragma once

#include <cstddef>

namespace zv::platform {

class ManualResetEvent {
 public:
  ManualResetEvent();
  ~ManualResetEvent();
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  bool Valid() const { return fd_ >= 0; }
  void Set();
  void Reset();
  bool IsSet() const;
  // Readable while the event is set.
  int Fd() const { return fd_; }

 private:
  int fd_;
};

constexpr int kWaitFailed = -1;
constexpr int kWaitTimeout = -2;
// Waits until one of the descriptors is readable (or reports an error or hang-up).
// Returns the lowest such index, kWaitTimeout, or kWaitFailed. timeoutMs < 0 waits forever.
int WaitForAny(const int* fds, size_t count, int timeoutMs);

}  // namespace zv::platform

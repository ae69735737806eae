/*
 * Implements a manual-reset event as a nonblocking eventfd whose counter is nonzero while set, so
 * its descriptor can be polled along with others in WaitForAny. Set writes only when the event is
 * not already set, Reset drains the counter, and IsSet polls with a zero timeout.
 */
#include "platform/event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

namespace zv::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up so that a wait never ends early.
int RemainingMilliseconds(Clock::time_point deadline) {
  // Rounding up means 0.4 ms left becomes a 1 ms wait instead of 0.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

constexpr short kReadyEvents = POLLIN | POLLERR | POLLHUP | POLLNVAL;

}  // namespace

ManualResetEvent::ManualResetEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ManualResetEvent::~ManualResetEvent() {
  if (fd_ >= 0) close(fd_);
}

void ManualResetEvent::Set() {
  // Skipping the write when already set keeps repeated Set calls from adding to the counter.
  if (fd_ < 0 || IsSet()) return;
  uint64_t one = 1;
  while (write(fd_, &one, sizeof(one)) < 0 && errno == EINTR) {
  }
}

void ManualResetEvent::Reset() {
  if (fd_ < 0) return;
  uint64_t count = 0;
  // The first read zeroes the counter and the next fails with EAGAIN, which ends the loop; EINTR
  // retries.
  while (read(fd_, &count, sizeof(count)) >= 0 || errno == EINTR) {
  }
}

bool ManualResetEvent::IsSet() const {
  if (fd_ < 0) return false;
  struct pollfd entry = {fd_, POLLIN, 0};
  return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

int WaitForAny(const int* fds, size_t count, int timeoutMs) {
  if (fds == nullptr || count == 0) return kWaitFailed;
  std::vector<struct pollfd> entries(count);
  for (size_t i = 0; i < count; ++i) {
    if (fds[i] < 0) return kWaitFailed;
    entries[i] = {fds[i], POLLIN, 0};
  }
  // The deadline is fixed once, so a retry after EINTR waits only for the time that is left. A
  // negative timeout never changes remaining, so poll waits forever.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int remaining = timeoutMs;
  for (;;) {
    int ready = poll(entries.data(), entries.size(), remaining);
    if (ready > 0) break;
    if (ready == 0) return kWaitTimeout;
    if (errno != EINTR) return kWaitFailed;
    if (timeoutMs >= 0) remaining = RemainingMilliseconds(deadline);
  }
  for (size_t i = 0; i < count; ++i) {
    // Error, hang-up and invalid flags count as ready, so a broken descriptor is reported by its
    // index instead of as a failure.
    if ((entries[i].revents & kReadyEvents) != 0) return static_cast<int>(i);
  }
  return kWaitFailed;
}

}  // namespace zv::platform

/*
 * A SIGINT or SIGTERM handler writes to a shared eventfd, which the command watches beside its
 * work. Repeated calls reuse the descriptor that was already made.
 */
#include "cli/stop_signal.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Set once; the handler only writes to it.
int gStopEvent = -1;

void RequestStop(int) {
  uint64_t one = 1;
  // A plain write to the non-blocking eventfd is all the handler does, which keeps it
  // async-signal-safe.
  [[maybe_unused]] ssize_t written = write(gStopEvent, &one, sizeof one);
}

}  // namespace

int InstallStopSignals() {
  if (gStopEvent < 0) gStopEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (gStopEvent < 0) return -1;
  // The flags stay zero, so SA_RESTART is not set and blocking system calls interrupted by these
  // signals return EINTR.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return gStopEvent;
}

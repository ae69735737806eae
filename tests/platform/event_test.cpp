/*
 * Tests ManualResetEvent, whose state is exposed as a file descriptor, and WaitForAny, which waits
 * on an array of descriptors and returns the index of a ready one, kWaitTimeout or kWaitFailed. An
 * event stays set until Reset, so neither IsSet nor a wait clears it. A pipe whose writer has
 * closed counts as ready. A signal that interrupts the wait neither fails it nor ends it early.
 */
#include "platform/event.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace zv::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(ManualResetEvent, StaysSetUntilReset) {
  ManualResetEvent event;
  ASSERT_TRUE(event.Valid());
  EXPECT_FALSE(event.IsSet());
  event.Set();
  EXPECT_TRUE(event.IsSet());
  EXPECT_TRUE(event.IsSet()) << "looking must not reset the event";
  event.Set();
  event.Reset();
  EXPECT_FALSE(event.IsSet()) << "one reset clears any number of sets";
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  event.Set();
  EXPECT_TRUE(event.IsSet());
}

TEST(WaitForAny, ReturnsTheLowestReadyIndex) {
  ManualResetEvent events[3];
  int fds[3] = {events[0].Fd(), events[1].Fd(), events[2].Fd()};
  events[2].Set();
  // A timeout of -1 waits without limit; it returns at once here because event 2 is already set.
  EXPECT_EQ(WaitForAny(fds, 3, -1), 2);
  events[1].Set();
  // With events 1 and 2 both set the lowest index wins; a timeout of 0 checks without waiting.
  EXPECT_EQ(WaitForAny(fds, 3, 0), 1);
  EXPECT_TRUE(events[1].IsSet()) << "waiting must not reset the event";
}

TEST(WaitForAny, TimesOutWhenNothingIsReady) {
  ManualResetEvent events[2];
  int fds[2] = {events[0].Fd(), events[1].Fd()};
  EXPECT_EQ(WaitForAny(fds, 2, 0), kWaitTimeout);
  auto start = steady_clock::now();
  EXPECT_EQ(WaitForAny(fds, 2, 30), kWaitTimeout);
  // A timed-out wait must last at least its full timeout.
  EXPECT_GE(steady_clock::now() - start, milliseconds(30));
}

TEST(WaitForAny, FailsOnNoOrInvalidDescriptors) {
  ManualResetEvent event;
  int fds[2] = {event.Fd(), -1};
  // A count of zero fails rather than timing out.
  EXPECT_EQ(WaitForAny(fds, 0, 0), kWaitFailed);
  EXPECT_EQ(WaitForAny(nullptr, 1, 0), kWaitFailed);
  // One descriptor of -1 fails the whole wait even though the other is valid.
  EXPECT_EQ(WaitForAny(fds, 2, 0), kWaitFailed);
}

TEST(WaitForAny, CountsAHangUpAsReady) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ManualResetEvent event;
  int fds[2] = {event.Fd(), pipeFds[0]};
  // Closing the write end makes the read end report a hang-up, which must count as ready.
  close(pipeFds[1]);
  EXPECT_EQ(WaitForAny(fds, 2, 1000), 1);
  close(pipeFds[0]);
}

TEST(WaitForAny, WakesWhenAnotherThreadSetsAnEvent) {
  ManualResetEvent events[2];
  int fds[2] = {events[0].Fd(), events[1].Fd()};
  auto waiter = std::async(std::launch::async, [&] { return WaitForAny(fds, 2, -1); });
  // Still blocked after 50 ms, so the waiter really waits rather than returning early.
  ASSERT_EQ(waiter.wait_for(milliseconds(50)), std::future_status::timeout);
  events[1].Set();
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(waiter.get(), 1);
}

void IgnoreSignal(int) {}

TEST(WaitForAny, KeepsWaitingThroughASignal) {
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: poll returns EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
  ManualResetEvent event;
  int fd = event.Fd();
  // The waiter hands over its own thread id so that the signal goes to the waiting thread and no
  // other.
  std::promise<pthread_t> waiterThread;
  auto waiter = std::async(std::launch::async, [&] {
    waiterThread.set_value(pthread_self());
    auto start = steady_clock::now();
    int result = WaitForAny(&fd, 1, 300);
    return std::make_pair(result, steady_clock::now() - start);
  });
  pthread_t thread = waiterThread.get_future().get();
  // The pause gives the waiter time to enter WaitForAny before the signal arrives.
  std::this_thread::sleep_for(milliseconds(50));
  pthread_kill(thread, SIGUSR1);
  auto [result, waited] = waiter.get();
  // The interrupted wait reports a timeout, not a failure, and still lasts the whole 300 ms.
  EXPECT_EQ(result, kWaitTimeout);
  EXPECT_GE(waited, milliseconds(300));
}

}  // namespace
}  // namespace zv::platform

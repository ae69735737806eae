// The generator's send loop tick by tick: rounds, continuous sending, the time slice
// without a delay, and frames refused because their adapter was closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/capture/send_frames.h"
#include "engine/capture/send_loop.h"
#include "engine/packets/adapter_block.h"

namespace {

// Frames on one adapter block whose open flag the test sets; sends are recorded by
// description and the clock is moved by hand.
class SendLoopTest : public testing::Test {
 protected:
  // The send callback records each frame and the clock callback returns now_, so the test drives
  // time itself. Only open_ is marked open; closed_ keeps the Open value it was created with.
  SendLoopTest() : loop_([this](const ZV_SEND_PACKET* frame) { return Record(frame); }, [this] { return now_; }) {
    open_->Open = 1;
  }
  // Frames are freed before the adapters are released, so each frame gives back its own adapter
  // reference first.
  ~SendLoopTest() override {
    for (ZV_SEND_PACKET* frame : frames_) FreeSendFrame(frame);
    ReleaseAdapterBlock(open_);
    ReleaseAdapterBlock(closed_);
  }
  ZV_SEND_PACKET* Frame(const std::string& description) { return FrameOn(open_, description); }
  ZV_SEND_PACKET* FrameOn(ZV_ADAPTER_OPEN_BLOCK* adapter, const std::string& description) {
    ZV_SEND_PACKET* frame = CreateSendFrame({adapter, description, {1, 2, 3}});
    frames_.push_back(frame);
    return frame;
  }
  int Record(const ZV_SEND_PACKET* frame) {
    sent_.push_back(SendFrameDescription(*frame));
    // Each send moves the clock by costMs_, which is how the slice test makes sends take time.
    now_ += costMs_;
    return PS_SUCCESS;
  }
  // Ticks until the loop ends (at most `limit` ticks); the number of ticks that sent.
  int RunToEnd(uint32_t delay, int limit = 1000) {
    int ticks = 0;
    while (ticks < limit && loop_.Tick(delay)) ++ticks;
    return ticks;
  }

  ZV_ADAPTER_OPEN_BLOCK* open_ = CreateAdapterBlock("Open adapter", "emu0");
  ZV_ADAPTER_OPEN_BLOCK* closed_ = CreateAdapterBlock("Closed adapter", "emu1");
  std::vector<ZV_SEND_PACKET*> frames_;
  std::vector<std::string> sent_;
  // 0xFFFFFF00 is 256 ms before the wrap. The slice test's 534 sends at 3 ms each carry the clock
  // past zero, so slice timing must hold across the wrap.
  uint32_t now_ = 0xFFFFFF00u;  // close to the tick count's wrap
  uint32_t costMs_ = 0;
  SendLoop loop_;
};

TEST_F(SendLoopTest, WithADelayEachTickSendsOneFrameAndRoundsRepeatTheList) {
  struct Case { uint32_t repeat; std::vector<std::string> expected; };
  for (const Case& c : {Case{1, {"one", "two"}}, Case{3, {"one", "two", "one", "two", "one", "two"}}}) {
    sent_.clear();
    loop_.Start({Frame("one"), Frame("two")}, c.repeat);
    // A tick that sends returns true and the tick after the last send returns false, so the count
    // of true ticks equals the frames sent: 2 for one round, 6 for three.
    EXPECT_EQ(RunToEnd(10), static_cast<int>(c.expected.size())) << "one frame per tick";
    EXPECT_EQ(sent_, c.expected) << "repeat " << c.repeat;
    EXPECT_FALSE(loop_.Tick(10)) << "an ended loop stays ended";
  }
}

TEST_F(SendLoopTest, ContinuousSendingGoesOnUntilStopped) {
  loop_.Start({Frame("one"), Frame("two")}, 0);
  // Repeat 0 keeps cycling through the list: 501 ticks alternate one and two, and the 501st send
  // (index 500, even) is "one".
  for (int tick = 0; tick < 501; ++tick) ASSERT_TRUE(loop_.Tick(10));
  EXPECT_EQ(sent_.size(), 501u);
  EXPECT_EQ(sent_.back(), "one");
  EXPECT_EQ(loop_.RoundsLeft(), -1);
  // Stop ends continuous sending; the next tick sends nothing and returns false.
  loop_.Stop();
  EXPECT_FALSE(loop_.Tick(10)) << "nothing left to send after Stop";
  EXPECT_EQ(sent_.size(), 501u);
}

TEST_F(SendLoopTest, WithoutADelayATickSendsBackToBackForAtMostItsSlice) {
  costMs_ = 3;  // each send takes 3 ms: a slice holds ceil(800 / 3) = 267 sends
  loop_.Start({Frame("one"), Frame("two"), Frame("three")}, 0);
  ASSERT_TRUE(loop_.Tick(0));
  // Sends start at 0 ms. After 266 sends the clock reads 798, below 800, so a 267th goes out and
  // the reading of 801 ends the tick.
  EXPECT_EQ(sent_.size(), 267u);
  ASSERT_TRUE(loop_.Tick(0));
  EXPECT_EQ(sent_.size(), 534u);
  const std::string names[] = {"one", "two", "three"};
  for (size_t i = 0; i < sent_.size(); ++i) {
    // 534 is 178 times 3; the check confirms each slice starts with the frame after the last one
    // sent, not at the head of the list.
    ASSERT_EQ(sent_[i], names[i % 3]) << "each slice goes on where the last one stopped, at " << i;
  }

  sent_.clear();
  costMs_ = 0;
  loop_.Start({Frame("one"), Frame("two")}, 100);
  // With costMs_ at 0 the clock never moves, so only the end of 100 rounds of 2 frames (200 sends)
  // stops the tick, which then returns false.
  EXPECT_FALSE(loop_.Tick(0)) << "rounds that fit in one slice end in the same tick";
  EXPECT_EQ(sent_.size(), 200u);
}

TEST_F(SendLoopTest, AnEmptyListEndsAtTheFirstTickAndTheDriversAnswerIsIgnored) {
  loop_.Start({}, 1);
  EXPECT_FALSE(loop_.Tick(10));
  EXPECT_TRUE(sent_.empty());

  SendLoop refusing([&](const ZV_SEND_PACKET* frame) {
    sent_.push_back(SendFrameDescription(*frame));
    // The sender answers PS_FAILURE and the clock is frozen at 0, yet both rounds of both frames
    // still go out.
    return PS_FAILURE;
  }, [] { return 0u; });
  refusing.Start({Frame("one"), Frame("two")}, 2);
  while (refusing.Tick(5)) {
  }
  EXPECT_EQ(sent_, (std::vector<std::string>{"one", "two", "one", "two"}));
}

TEST_F(SendLoopTest, FramesWhoseAdapterIsNotOpenAreRefusedAndTheOthersSent) {
  std::vector<std::string> refused;
  // Frames whose adapter is closed_ or null are reported to the callback in list order and left
  // out of the result; the others keep their order.
  std::vector<ZV_SEND_PACKET*> sendable = SendableFrames(
      {Frame("first"), FrameOn(closed_, "on closed"), Frame("second"), FrameOn(nullptr, "no adapter")},
      [&](const ZV_SEND_PACKET& frame) { refused.push_back(SendFrameDescription(frame)); });
  EXPECT_EQ(refused, (std::vector<std::string>{"on closed", "no adapter"}));
  loop_.Start(sendable, 1);
  RunToEnd(10);
  EXPECT_EQ(sent_, (std::vector<std::string>{"first", "second"}));
}

TEST(SendLoopTimer, TheIntervalIsTheDelayOrTenMillisecondsWithoutOne) {
  // A delay of 0 gets a 10 ms timer; any other delay is used as given, even 2000000000.
  EXPECT_EQ(SendLoop::TimerInterval(0), 10u);
  EXPECT_EQ(SendLoop::TimerInterval(1), 1u);
  EXPECT_EQ(SendLoop::TimerInterval(2000000000u), 2000000000u);
}

}  // namespace

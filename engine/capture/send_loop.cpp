/*
 * Drives the generator's sending from a timer. Start loads borrowed frame pointers and a round
 * count. Each Tick sends from the saved position, wrapping and counting down rounds, until it runs
 * out or hits a time slice. SendableFrames filters a frame list by adapter state before Start.
 */
#include "engine/capture/send_loop.h"

#include "engine/capture/send_frames.h"
#include "platform/time_utils.h"

SendLoop::SendLoop(SendFunction send, Clock clock)
    : send_(std::move(send)), clock_(clock ? std::move(clock) : Clock(zv::platform::TickCount)) {}

void SendLoop::Start(std::vector<ZV_SEND_PACKET*> frames, uint32_t repeat) {
  frames_ = std::move(frames);
  position_ = 0;
  // -1 marks continuous sending and is never decremented.
  roundsLeft_ = repeat == 0 ? -1 : static_cast<int64_t>(repeat);
}

bool SendLoop::Tick(uint32_t delay) {
  const uint32_t started = clock_();
  if (frames_.empty()) return false;
  for (;;) {
    if (position_ >= frames_.size()) {
      // Example with repeat 2 and 3 frames: roundsLeft starts at 2. When position reaches 3 it
      // drops to 1 and the position wraps to 0. After frame 6 it drops to 0 and the loop stops.
      if (roundsLeft_ != -1) --roundsLeft_;
      if (roundsLeft_ == 0) {
        Stop();
        return false;
      }
      position_ = 0;
    }
    send_(frames_[position_]);
    ++position_;
    // Unsigned subtraction keeps the elapsed time right when the clock wraps between the two
    // reads.
    if (delay != 0 || static_cast<uint32_t>(clock_() - started) >= kSliceMs) return true;
  }
}

void SendLoop::Stop() {
  frames_.clear();
  position_ = 0;
  roundsLeft_ = 0;
}

std::vector<ZV_SEND_PACKET*> SendableFrames(const std::vector<ZV_SEND_PACKET*>& frames,
                                            const std::function<void(const ZV_SEND_PACKET& frame)>& refuse) {
  std::vector<ZV_SEND_PACKET*> sendable;
  for (ZV_SEND_PACKET* frame : frames) {
    if (SendFrameAdapterOpen(*frame)) {
      sendable.push_back(frame);
    } else {
      refuse(*frame);
    }
  }
  return sendable;
}

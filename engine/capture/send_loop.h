// The generator's send loop, driven by a timer: one call of Tick per timer tick. With a
// delay between frames each tick sends one frame; without one, a tick sends back to back
// for up to kSliceMs and leaves the rest to the next tick. Rounds count whole passes over
// the frames; a repeat of 0 sends until stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/capture/send_packet.h"

class SendLoop {
 public:
  using SendFunction = std::function<int(const ZV_SEND_PACKET* frame)>;
  using Clock = std::function<uint32_t()>;  // monotonic milliseconds, may wrap

  static constexpr uint32_t kSliceMs = 800;
  static constexpr uint32_t kFastestIntervalMs = 10;

  // By default frames go to the driver and time is the tick count.
  explicit SendLoop(SendFunction send = PsSendPacket, Clock clock = nullptr);

  // The timer interval for a delay: the delay itself, or the fastest interval without one.
  static uint32_t TimerInterval(uint32_t delay) { return delay == 0 ? kFastestIntervalMs : delay; }

  // Starts over with these frames (borrowed; they must outlive the sending) from the
  // first one, for `repeat` rounds (0: continuous).
  void Start(std::vector<ZV_SEND_PACKET*> frames, uint32_t repeat);
  // One timer tick. The driver's answer to each frame is not looked at. False when the
  // sending is over (no frames, or the last round done): the caller stops its timer; further ticks
  // send nothing until the next Start.
  bool Tick(uint32_t delay);
  // Forgets the frames and the position.
  void Stop();

  size_t Position() const { return position_; }
  int64_t RoundsLeft() const { return roundsLeft_; }  // -1: continuous

 private:
  SendFunction send_;
  Clock clock_;
  std::vector<ZV_SEND_PACKET*> frames_;
  size_t position_ = 0;
  int64_t roundsLeft_ = 0;
};

// The frames whose adapter is open, in order; `refuse` is told of each other one.
std::vector<ZV_SEND_PACKET*> SendableFrames(const std::vector<ZV_SEND_PACKET*>& frames,
                                            const std::function<void(const ZV_SEND_PACKET& frame)>& refuse);

// Which payload bytes of one direction of a TCP connection were delivered already, so that
// each byte is delivered once although a capture sees retransmissions and, on loopback,
// segments out of order (each CPU hands loopback frames on from a queue of its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zv::driver {

class TcpDeliveredBytes {
 public:
  // Out-of-order ranges kept beyond the contiguous end; past that, the oldest gap is given
  // up (its bytes were not captured and will not be).
  static constexpr size_t kMostRanges = 64;

  struct Piece {
    uint32_t offset;  // from the segment's first payload byte
    uint32_t length;
  };

  // The connection's initial sequence number, from its SYN: the first payload byte is the
  // next one. Without it, the first segment seen marks where delivery begins.
  void Synchronize(uint32_t initialSequence);
  // The pieces of the segment's payload not delivered before, in sequence order, now
  // counted as delivered. Bytes before where delivery began are not delivered.
  std::vector<Piece> Take(uint32_t sequence, uint32_t length);

 private:
  void Mark(uint32_t start, uint32_t end);
  // Distance of a sequence number after next_, in sequence space.
  uint32_t After(uint32_t sequence) const { return sequence - next_; }

  bool started_ = false;
  uint32_t next_ = 0;                                // every byte before it was delivered
  std::vector<std::pair<uint32_t, uint32_t>> beyond_;  // delivered [start, end) after next_, in order
};

}  // namespace zv::driver

// One direction of a TCP conversation put back in sequence order. Bytes are delivered
// once, in order: a retransmitted or overlapping segment gives only the bytes not yet
// delivered (the first copy wins). A segment beyond the next expected byte is held until
// the bytes before it arrive; it is let go with a gap chunk for the bytes before it when
// the peer acknowledges past the gap (the capture lost them), when more than the hold
// limit would be held (each held segment counts its bytes and kHeldSegmentCost), and at
// the end. SYN and FIN take one sequence number each.
// Sequence numbers wrap: each is read as the nearest position to the next expected one.
// A gap is a count: no memory is sized by it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/streams/follow_chunk.h"
#include "engine/streams/transport_segment.h"

class TcpDirection {
 public:
  static constexpr uint64_t kDefaultHoldLimit = 16u << 20;
  static constexpr uint64_t kHeldSegmentCost = 128;  // a held segment's bookkeeping, in bytes

  TcpDirection(uint8_t node, std::vector<FollowChunk>& out, uint64_t holdLimit = kDefaultHoldLimit)
      : node_(node), out_(out), holdLimit_(holdLimit) {}

  // A segment this direction's endpoint sent.
  void Add(const TransportSegment& segment);
  // The peer acknowledged every byte before `acknowledgement`.
  void Acknowledged(uint32_t acknowledgement);
  // Lets every held segment go, with the gaps before them.
  void Finish();

 private:
  struct Held {
    std::vector<uint8_t> bytes;  // the captured part
    uint32_t length = 0;         // the declared payload length
    bool fin = false;
  };

  uint64_t Position(uint32_t sequence) const;
  void Accept(uint64_t start, const uint8_t* data, uint32_t captured, uint32_t length, bool fin);
  void Hold(uint64_t start, const uint8_t* data, uint32_t captured, uint32_t length, bool fin);
  void DeliverHeld();
  void ReleaseFirstHeld();
  void EmitBytes(const uint8_t* data, uint64_t count);
  void EmitGap(uint64_t count);

  uint8_t node_;
  std::vector<FollowChunk>& out_;
  uint64_t holdLimit_;
  bool started_ = false;
  uint64_t next_ = 0;  // position of the next expected byte; starts 2^32 above the first sequence number
  std::multimap<uint64_t, Held> held_;
  uint64_t heldCost_ = 0;  // held bytes and bookkeeping, counted against the hold limit
};

/*
 * Puts one direction's TCP bytes back in order on a 64-bit position line. Add accepts a segment
 * that reaches the next expected position, or holds it in a multimap keyed by position. Accept
 * emits the new bytes and gaps, then drains any held segments now reached. An acknowledgement past
 * a held segment, the hold limit and Finish each force the first held segment out, with the bytes
 * before it emitted as a gap.
 */
#include "engine/streams/tcp_reassembly.h"

#include <algorithm>

namespace {

constexpr uint64_t kFirstPosition = uint64_t{1} << 32;

}  // namespace

uint64_t TcpDirection::Position(uint32_t sequence) const {
  // The signed 32-bit distance from next_ picks the nearest position: with next_ at sequence
  // 0xFFFFFFF0, sequence 0x10 gives distance +32, past the wrap.
  auto distance = static_cast<int32_t>(sequence - static_cast<uint32_t>(next_));
  return next_ + static_cast<uint64_t>(static_cast<int64_t>(distance));
}

void TcpDirection::Add(const TransportSegment& segment) {
  bool syn = (segment.tcpFlags & kTcpSyn) != 0;
  if (!started_) {
    started_ = true;
    // A SYN takes one sequence number, so the first data byte is one past it.
    next_ = kFirstPosition + segment.sequence + (syn ? 1 : 0);
  }
  bool fin = (segment.tcpFlags & kTcpFin) != 0;
  if (segment.payloadLength == 0 && !fin) return;  // an acknowledgement or reset: no sequence numbers taken
  // A SYN carrying data has its payload start one past the SYN's own number.
  uint64_t start = Position(segment.sequence) + (syn ? 1 : 0);
  // A segment starting beyond next_ waits. One at or before next_ is accepted with its overlap
  // trimmed.
  if (start > next_) Hold(start, segment.payload, segment.captured, segment.payloadLength, fin);
  else Accept(start, segment.payload, segment.captured, segment.payloadLength, fin);
}

void TcpDirection::Acknowledged(uint32_t acknowledgement) {
  if (!started_) return;
  uint64_t acknowledged = Position(acknowledgement);
  while (!held_.empty() && held_.begin()->first <= acknowledged) ReleaseFirstHeld();
}

void TcpDirection::Finish() {
  while (!held_.empty()) ReleaseFirstHeld();
}

// A segment starting at or before the next expected byte: its bytes from there on.
void TcpDirection::Accept(uint64_t start, const uint8_t* data, uint32_t captured, uint32_t length, bool fin) {
  uint64_t end = start + length;
  if (end > next_) {
    uint64_t capturedEnd = start + captured;
    // Only the captured part past next_ is emitted. With start 100, next_ 110, captured 30 and
    // length 50, bytes 110-129 are emitted and a gap of 20 follows.
    if (capturedEnd > next_) EmitBytes(data + (next_ - start), capturedEnd - next_);
    EmitGap(end - std::max(capturedEnd, next_));
    next_ = end;
  }
  // The FIN's sequence number is taken only when the segment ends exactly at next_.
  if (fin && end == next_) next_ += 1;
  DeliverHeld();
}

void TcpDirection::Hold(uint64_t start, const uint8_t* data, uint32_t captured, uint32_t length, bool fin) {
  Held held;
  held.bytes.assign(data, data + captured);
  held.length = length;
  held.fin = fin;
  held_.emplace(start, std::move(held));
  // The cost counts the captured bytes plus kHeldSegmentCost. Going over the limit releases from
  // the front, which can release the segment just held.
  heldCost_ += captured + kHeldSegmentCost;
  while (heldCost_ > holdLimit_ && !held_.empty()) ReleaseFirstHeld();
}

// Accepts the held segments that the next expected byte has reached, in order.
void TcpDirection::DeliverHeld() {
  while (!held_.empty() && held_.begin()->first <= next_) {
    // Extracted before Accept, because Accept drains the map again and the node keeps the bytes
    // alive meanwhile.
    auto node = held_.extract(held_.begin());
    Held& held = node.mapped();
    heldCost_ -= held.bytes.size() + kHeldSegmentCost;
    Accept(node.key(), held.bytes.data(), static_cast<uint32_t>(held.bytes.size()), held.length, held.fin);
  }
}

// The bytes before the first held segment are taken as lost.
void TcpDirection::ReleaseFirstHeld() {
  uint64_t start = held_.begin()->first;
  // A gap is emitted only when the held segment starts beyond next_.
  if (start > next_) {
    EmitGap(start - next_);
    next_ = start;
  }
  DeliverHeld();
}

void TcpDirection::EmitBytes(const uint8_t* data, uint64_t count) {
  FollowChunk chunk;
  chunk.node = node_;
  chunk.bytes.assign(data, data + count);
  out_.push_back(std::move(chunk));
}

void TcpDirection::EmitGap(uint64_t count) {
  // A zero-length gap emits no chunk.
  if (count == 0) return;
  FollowChunk chunk;
  chunk.node = node_;
  chunk.missing = count;
  out_.push_back(std::move(chunk));
}

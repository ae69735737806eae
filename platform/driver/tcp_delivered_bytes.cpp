/*
 * Delivers each payload byte of one TCP direction once: Take cuts a segment into the pieces not
 * delivered yet, and Mark records them. next_ is the contiguous delivered end and beyond_ holds
 * sorted, non-touching delivered ranges past it. Every comparison goes through After, a distance
 * past next_ modulo 2^32, so a sequence wrap needs no special case.
 */
#include "platform/driver/tcp_delivered_bytes.h"

#include <algorithm>

namespace zv::driver {

namespace {

// Half the sequence space: a number less than this far after another lies after it.
constexpr uint32_t kHalfSpace = 0x80000000u;

}  // namespace

void TcpDeliveredBytes::Synchronize(uint32_t initialSequence) {
  // Only the first call counts, so a SYN seen after segments keeps the start that Take already
  // chose.
  if (started_) return;
  started_ = true;
  // The SYN takes one sequence number, so the first payload byte is the initial sequence plus one.
  next_ = initialSequence + 1;
}

std::vector<TcpDeliveredBytes::Piece> TcpDeliveredBytes::Take(uint32_t sequence, uint32_t length) {
  std::vector<Piece> pieces;
  if (length == 0) return pieces;
  if (!started_) {
    started_ = true;
    next_ = sequence;
  }
  uint32_t end = sequence + length;
  // A distance of 0 means end equals next_, and one of half the space or more means end lies
  // before it. Example: next_ 1000, sequence 900, length 100 gives After(1000) = 0, so no pieces.
  if (After(end) == 0 || After(end) >= kHalfSpace) return pieces;  // wholly before next_
  // A segment that starts before next_ is clipped: next_ 1000, sequence 900, length 200 gives
  // start 1000 and one piece {100, 100}.
  uint32_t start = After(sequence) >= kHalfSpace ? next_ : sequence;
  uint32_t at = start;
  for (const auto& [rangeStart, rangeEnd] : beyond_) {
    if (After(rangeStart) >= After(end)) break;
    if (After(rangeEnd) <= After(at)) continue;
    // Gaps between at and each delivered range become pieces. With next_ 1000, beyond_
    // {[1100,1200)}, sequence 1000 and length 300, the pieces are {0,100} and {200,100}.
    if (After(rangeStart) > After(at)) pieces.push_back(Piece{at - sequence, rangeStart - at});
    at = After(rangeEnd) > After(at) ? rangeEnd : at;
  }
  if (After(at) < After(end)) pieces.push_back(Piece{at - sequence, end - at});
  Mark(start, end);
  return pieces;
}

void TcpDeliveredBytes::Mark(uint32_t start, uint32_t end) {
  if (beyond_.empty() && start == next_) {  // the usual case: the next bytes in order
    next_ = end;
    return;
  }
  auto place = std::find_if(beyond_.begin(), beyond_.end(),
                            [&](const auto& range) { return After(range.first) > After(start); });
  beyond_.insert(place, {start, end});
  std::vector<std::pair<uint32_t, uint32_t>> merged;
  for (const auto& range : beyond_) {
    // Ranges that overlap or touch merge, so [1000,1100) and [1100,1200) become [1000,1200).
    if (!merged.empty() && After(range.first) <= After(merged.back().second)) {
      if (After(range.second) > After(merged.back().second)) merged.back().second = range.second;
    } else {
      merged.push_back(range);
    }
  }
  beyond_ = std::move(merged);
  // Only one range can be over the limit, so next_ jumps to the first range and the gap's bytes
  // are never delivered; the next step absorbs that range.
  if (beyond_.size() > kMostRanges) next_ = beyond_.front().first;  // the first gap is given up
  if (!beyond_.empty() && beyond_.front().first == next_) {
    next_ = beyond_.front().second;
    beyond_.erase(beyond_.begin());
  }
}

}  // namespace zv::driver

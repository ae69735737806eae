// One piece of a followed conversation: payload bytes one endpoint sent, in the order they
// were put back together, or a gap where the capture lacks bytes the endpoint sent.
#pragma once

#include <cstdint>
#include <vector>

struct FollowChunk {
  uint8_t node = 0;          // 0: the endpoint that sent the conversation's first packet, 1: the other
  uint64_t missing = 0;      // a gap of this many bytes (and no bytes); 0 for data
  std::vector<uint8_t> bytes;
};

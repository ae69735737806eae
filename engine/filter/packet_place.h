// Where a packet stands in the list it is read from: what the host's own keys read
// besides the packet record. Whoever walks the list in order gives it: frame.number is the
// packet's number, tcp.stream and udp.stream come from one StreamIndex given every packet
// of the list once, in order.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/streams/stream_index.h"

struct PacketPlace {
  // Not explicit: a number alone is the place of a packet whose streams nobody numbered.
  PacketPlace(uint64_t packetNumber = 0, std::optional<StreamId> packetStream = std::nullopt)
      : number(packetNumber), stream(packetStream) {}

  uint64_t number;                // frame.number, from 1
  std::optional<StreamId> stream;  // tcp.stream or udp.stream; none when the packet has neither or nobody numbered them
};

// A list of packets in order, each entry holding one reference to its packet.
#pragma once

#include <vector>

#include "engine/packets/packet.h"

using PacketList = std::vector<ZV_CATPURE_DATA_PACKET*>;

// Releases every entry's reference and empties the list.
inline void ReleasePacketList(PacketList& packets) {
  for (ZV_CATPURE_DATA_PACKET* packet : packets) PsDereferencePacket(packet);
  packets.clear();
}

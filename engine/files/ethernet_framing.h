// Giving Linux cooked and raw IP frames the Ethernet header the decoders start from,
// until decoders of their own take them. Linux cooked captures (SLL and SLL2, as
// "tcpdump -i any" writes them) and raw IP frames (RAW and IPV6) get a synthesized
// 14-byte header: a zero destination, the cooked header's source address when it carries
// a 6-byte one (else zero), and the protocol type. Cooked frames of the 802.2 and Novell
// 802.3 kinds take the payload length (at most 1500) instead, so they read as 802.3
// frames. Frames of every other link type are kept as they are, under their own medium.
#pragma once

#include <cstddef>

#include "sdk/zvsdk.h"

constexpr size_t kEthernetHeaderLength = 14;

enum class EthernetFraming {
  AsIs,             // kept as it is, under the medium of its link type
  Synthesized,      // header holds the synthesized header; the payload starts at payloadOffset
};

struct EthernetFrame {
  EthernetFraming framing = EthernetFraming::AsIs;
  BYTE header[kEthernetHeaderLength] = {};
  size_t payloadOffset = 0;
};

// How a frame of a link type (LINKTYPE_ value) is taken in.
EthernetFrame FrameAsEthernet(int linkType, const BYTE* data, size_t length);

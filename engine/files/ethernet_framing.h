// Giving frames of other link types the Ethernet header the decoders start from.
// Linux cooked captures (SLL and SLL2, as "tcpdump -i any" writes them) and raw IP frames
// get a synthesized 14-byte header: a zero destination, the cooked header's source address
// when it carries a 6-byte one (else zero), and the protocol type. Cooked frames of the
// 802.2 and Novell 802.3 kinds take the payload length (at most 1500) instead, so they read
// as 802.3 frames. Ethernet frames are used as they are.
#pragma once

#include <cstddef>

#include "sdk/zvsdk.h"

constexpr size_t kEthernetHeaderLength = 14;

enum class EthernetFraming {
  AsIs,             // already Ethernet: the frame is used unchanged
  Synthesized,      // header holds the synthesized header; the payload starts at payloadOffset
  UnsupportedLink,  // a link type that cannot become Ethernet
  Unconvertible,    // too short for its own link header, or a raw frame that is not IP
};

struct EthernetFrame {
  EthernetFraming framing = EthernetFraming::UnsupportedLink;
  BYTE header[kEthernetHeaderLength] = {};
  size_t payloadOffset = 0;
};

// How a frame of a pcap link type (DLT_ value) becomes an Ethernet frame.
EthernetFrame FrameAsEthernet(int linkType, const BYTE* data, size_t length);

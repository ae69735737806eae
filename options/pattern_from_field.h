// What "Set Data" of the data pattern dialog takes from a decoded field: the field's
// bytes, where they start, and a description, counted from the frame's first byte or
// from the first byte of the field's protocol.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

struct DataPatternChoice {
  DWORD offset = 0;
  std::vector<BYTE> bytes;
  PROTOCOL_HANDLE protocol = nullptr;  // the pattern protocol, when counted from one
  std::string description;
};

// From the frame: offset = bitOffset / 8, the bytes of bitLength rounded up to whole
// bytes (cut at the frame's end); "From Packet, offset = %d, Length %d".
DataPatternChoice PatternFromPacket(const ZV_CATPURE_DATA_PACKET& packet, DWORD bitOffset, DWORD bitLength);
// From the field's protocol: the packet is analysed again and the protocol looked up on
// its path; the offset counts from that protocol's first byte; "(%s)--%s" with the
// protocol's name and the field text. False (nothing chosen) when the protocol is not on
// the path or the field starts before it.
bool PatternFromProtocol(ZV_CATPURE_DATA_PACKET& packet, const ZV_PACKET_FIELD_NODE& field, DataPatternChoice* choice);

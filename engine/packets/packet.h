// Packet records: a frame with its capture header, shared by reference count between the
// capture thread, queues and packet lists without copying.
#pragma once

#include <cstdint>

#include "sdk/zvsdk.h"

// A packet from a driver read buffer holding the capture header and the frame. Null when
// the header's captured length does not fit the bytes available, or out of memory.
// The packet takes a reference to the adapter block (which may be empty).
ZV_CATPURE_DATA_PACKET* PsCreatePacket(ZV_ADAPTER_OPEN_BLOCK* adapter, const BYTE* readBuffer, size_t available);
// A packet for a composed frame: now as timestamp, capture words 0, the adapter's medium
// (0 without an adapter). Null when out of memory.
ZV_CATPURE_DATA_PACKET* PsCreateSendPacket(ZV_ADAPTER_OPEN_BLOCK* adapter, const BYTE* frame, DWORD length);

// New reference count; safe across threads. The last release frees the packet and
// releases its adapter block.
int PsReferencePacket(ZV_CATPURE_DATA_PACKET* packet);
int PsDereferencePacket(ZV_CATPURE_DATA_PACKET* packet);

// The packet records alive now in the whole program and the bytes allocated for them.
struct PacketsInUse {
  uint64_t packets = 0;
  uint64_t bytes = 0;
};
PacketsInUse PsPacketsInUse();

// The capture header and the frame as one block (what capture data files store).
inline size_t PacketRecordSize(const ZV_CATPURE_DATA_PACKET* packet) {
  return sizeof(ZV_CAPTURE_HEADER) + packet->Header.CapturedLength;
}

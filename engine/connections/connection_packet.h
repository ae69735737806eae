// Connection packets: packet records made from the connection records of a driver read,
// whose data area holds the 32-byte connection record, the application path area and the
// payload. Reference counted like every packet.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/driver/connection_records.h"
#include "sdk/zvsdk.h"

// A packet from the record at `offset` of a read buffer holding `available` bytes. Null
// when the record does not lie wholly inside those bytes, its path area is longer than
// its captured length, or out of memory.
CAPTURE_CONNECTION_PACKET* PsCreateConnectionPacket(const BYTE* readBuffer, size_t available, size_t offset);

// New reference count; safe across threads. The last release frees the packet.
int PsReferenceConnectionPacket(CAPTURE_CONNECTION_PACKET* packet);
int PsDereferenceConnectionPacket(CAPTURE_CONNECTION_PACKET* packet);

// The connection record at the start of the packet's data area.
ZV_CONNECTION_RECORD ConnectionRecordOf(const CAPTURE_CONNECTION_PACKET* packet);
// The application path: the path area up to its first NUL (the packet's connection key).
std::string_view ConnectionApplicationPath(const CAPTURE_CONNECTION_PACKET* packet);
// The data after the connection record and the path area.
const BYTE* ConnectionPayload(const CAPTURE_CONNECTION_PACKET* packet);
DWORD ConnectionPayloadLength(const CAPTURE_CONNECTION_PACKET* packet);

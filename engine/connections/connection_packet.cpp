/*
 * Turns one record of a driver read buffer into a reference-counted connection packet. The read
 * head is copied whole with its captured bytes after it. The captured length is then raised by the
 * connection record's size, so Frame starts with the record, followed by the application path and
 * the payload. The accessors below split Frame along those lengths.
 */
#include "engine/connections/connection_packet.h"

#include <cstdlib>
#include <cstring>

#include "engine/packets/packet.h"

namespace {

constexpr size_t kRecordLength = sizeof(ZV_CONNECTION_RECORD);

}  // namespace

CAPTURE_CONNECTION_PACKET* PsCreateConnectionPacket(const BYTE* readBuffer, size_t available, size_t offset) {
  // The head must lie fully inside the available bytes, or no packet is made.
  if (readBuffer == nullptr || offset > available || available - offset < sizeof(ZV_CONNECTION_PACKET_HEAD)) {
    return nullptr;
  }
  ZV_CONNECTION_PACKET_HEAD head;
  std::memcpy(&head, readBuffer + offset, sizeof head);
  DWORD length = head.Capture.CapturedLength;
  // The captured bytes must fit after the head, and the path cannot be longer than those bytes.
  if (length > available - offset - sizeof head || head.Connection.PathLength > length) return nullptr;
  // Only the fields before the frame and the spare byte after it are zeroed: the frame is
  // copied over whole, and payloads run to tens of kilobytes.
  size_t frameEnd = offsetof(CAPTURE_CONNECTION_PACKET, Frame) + kRecordLength + length;
  // Allocation failure yields null; the caller skips that record.
  auto* packet = static_cast<CAPTURE_CONNECTION_PACKET*>(std::malloc(ZvPacketAllocationSize(length + kRecordLength)));
  if (packet == nullptr) return nullptr;
  std::memset(packet, 0, offsetof(CAPTURE_CONNECTION_PACKET, Header));
  // The head's connection record follows Header into Frame, and the captured bytes come after it,
  // which frameEnd assumes.
  std::memcpy(&packet->Header, readBuffer + offset, sizeof head + length);
  reinterpret_cast<BYTE*>(packet)[frameEnd] = 0;
  packet->ReferenceCount = 1;
  // For 100 captured bytes the stored length becomes 100 plus the record size, covering everything
  // in Frame.
  packet->Header.CapturedLength = length + kRecordLength;
  return packet;
}

int PsReferenceConnectionPacket(CAPTURE_CONNECTION_PACKET* packet) { return PsReferencePacket(packet); }
int PsDereferenceConnectionPacket(CAPTURE_CONNECTION_PACKET* packet) { return PsDereferencePacket(packet); }

ZV_CONNECTION_RECORD ConnectionRecordOf(const CAPTURE_CONNECTION_PACKET* packet) {
  ZV_CONNECTION_RECORD record;
  std::memcpy(&record, packet->Frame, sizeof record);
  return record;
}

std::string_view ConnectionApplicationPath(const CAPTURE_CONNECTION_PACKET* packet) {
  const char* path = reinterpret_cast<const char*>(packet->Frame + kRecordLength);
  // The path stops at its first NUL or at PathLength, whichever comes first.
  return std::string_view(path, strnlen(path, ConnectionRecordOf(packet).PathLength));
}

const BYTE* ConnectionPayload(const CAPTURE_CONNECTION_PACKET* packet) {
  return packet->Frame + kRecordLength + ConnectionRecordOf(packet).PathLength;
}

DWORD ConnectionPayloadLength(const CAPTURE_CONNECTION_PACKET* packet) {
  // With 100 captured bytes and a 20-byte path, the payload length is 80.
  return packet->Header.CapturedLength - static_cast<DWORD>(kRecordLength) - ConnectionRecordOf(packet).PathLength;
}

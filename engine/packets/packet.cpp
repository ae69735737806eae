/*
 * Keeps each packet record as one zeroed block holding its header, its frame bytes and its own
 * reference count, and takes a reference on its adapter block. PsCreatePacket copies a capture
 * header and frame out of a driver read buffer, and PsCreateSendPacket builds the header for a
 * frame to send. Each allocation and each final release updates process-wide totals of live
 * packets and bytes, which PsPacketsInUse reads.
 */
#include "engine/packets/packet.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/packets/adapter_block.h"
#include "platform/time_utils.h"

namespace {

// Counts of packets not yet freed and of their allocation sizes, updated with relaxed atomics and
// read as statistics.
std::atomic<uint64_t> livePackets{0};
std::atomic<uint64_t> liveBytes{0};

ZV_CATPURE_DATA_PACKET* AllocatePacket(ZV_ADAPTER_OPEN_BLOCK* adapter, DWORD capturedLength) {
  // calloc zeroes the record, so every field not set below starts at zero.
  auto* packet = static_cast<ZV_CATPURE_DATA_PACKET*>(std::calloc(1, ZvPacketAllocationSize(capturedLength)));
  if (packet == nullptr) return nullptr;
  livePackets.fetch_add(1, std::memory_order_relaxed);
  // The release subtracts ZvPacketAllocationSize of Header.CapturedLength, so that length must
  // still equal capturedLength when the last reference goes.
  liveBytes.fetch_add(ZvPacketAllocationSize(capturedLength), std::memory_order_relaxed);
  packet->Adapter = adapter;
  packet->ReferenceCount = 1;
  // The packet's reference on its adapter block is given back by the final PsDereferencePacket.
  if (adapter != nullptr) ReferenceAdapterBlock(adapter);
  return packet;
}

}  // namespace

ZV_CATPURE_DATA_PACKET* PsCreatePacket(ZV_ADAPTER_OPEN_BLOCK* adapter, const BYTE* readBuffer, size_t available) {
  if (readBuffer == nullptr || available < sizeof(ZV_CAPTURE_HEADER)) return nullptr;
  ZV_CAPTURE_HEADER header;
  std::memcpy(&header, readBuffer, sizeof header);
  // A header that claims more frame bytes than follow it in the buffer gives no packet.
  if (header.CapturedLength > available - sizeof header) return nullptr;
  ZV_CATPURE_DATA_PACKET* packet = AllocatePacket(adapter, header.CapturedLength);
  if (packet == nullptr) return nullptr;
  // Header and frame go over in one copy, since the frame bytes follow the header both in the read
  // buffer and in the record.
  std::memcpy(&packet->Header, readBuffer, sizeof header + header.CapturedLength);
  return packet;
}

ZV_CATPURE_DATA_PACKET* PsCreateSendPacket(ZV_ADAPTER_OPEN_BLOCK* adapter, const BYTE* frame, DWORD length) {
  // A null frame is accepted only with length 0, which gives an empty frame.
  if (frame == nullptr && length != 0) return nullptr;
  ZV_CATPURE_DATA_PACKET* packet = AllocatePacket(adapter, length);
  if (packet == nullptr) return nullptr;
  uint64_t now = zv::platform::CurrentFileTime();
  // The 64-bit current time is split into the FILETIME's low and high halves.
  packet->Header.TimeStamp.dwLowDateTime = static_cast<DWORD>(now);
  packet->Header.TimeStamp.dwHighDateTime = static_cast<DWORD>(now >> 32);
  // Without an adapter the medium defaults to 802.3.
  packet->Header.MediumType = adapter != nullptr ? adapter->Medium : ZV_MEDIUM_802_3;
  packet->Header.CapturedLength = length;
  if (length != 0) std::memcpy(packet->Frame, frame, length);
  return packet;
}

int PsReferencePacket(ZV_CATPURE_DATA_PACKET* packet) {
  // atomic_ref makes the record's plain int count atomic for this one operation.
  return std::atomic_ref<int>(packet->ReferenceCount).fetch_add(1, std::memory_order_relaxed) + 1;
}

int PsDereferencePacket(ZV_CATPURE_DATA_PACKET* packet) {
  int remaining = std::atomic_ref<int>(packet->ReferenceCount).fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The last reference gives back the adapter block, takes the packet off both totals and frees
  // the block in one step.
  if (remaining == 0) {
    if (packet->Adapter != nullptr) ReleaseAdapterBlock(packet->Adapter);
    livePackets.fetch_sub(1, std::memory_order_relaxed);
    liveBytes.fetch_sub(ZvPacketAllocationSize(packet->Header.CapturedLength), std::memory_order_relaxed);
    std::free(packet);
  }
  return remaining;
}

PacketsInUse PsPacketsInUse() {
  return {livePackets.load(std::memory_order_relaxed), liveBytes.load(std::memory_order_relaxed)};
}

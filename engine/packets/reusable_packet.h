// One packet record that a reader fills again for every packet it hands out, so reading
// a file costs no allocation per packet.
#pragma once

#include <cstdlib>
#include <cstring>

#include "sdk/zvsdk.h"

class ReusablePacket {
 public:
  ReusablePacket() = default;
  ~ReusablePacket() { std::free(packet_); }
  ReusablePacket(const ReusablePacket&) = delete;
  ReusablePacket& operator=(const ReusablePacket&) = delete;

  // The record, emptied, with room for capturedLength frame bytes and that length set.
  // Null when out of memory.
  ZV_CATPURE_DATA_PACKET* Prepare(ZV_ADAPTER_OPEN_BLOCK* adapter, DWORD capturedLength) {
    if (packet_ == nullptr || capturedLength > capacity_) {
      size_t capacity = capturedLength > 2 * capacity_ ? capturedLength : 2 * capacity_;
      if (capacity < kInitialCapacity) capacity = kInitialCapacity;
      void* grown = std::realloc(packet_, ZvPacketAllocationSize(capacity));
      if (grown == nullptr) return nullptr;
      packet_ = static_cast<ZV_CATPURE_DATA_PACKET*>(grown);
      capacity_ = capacity;
    }
    std::memset(packet_, 0, offsetof(ZV_CATPURE_DATA_PACKET, Frame));
    packet_->Adapter = adapter;
    packet_->ReferenceCount = 1;
    packet_->Header.CapturedLength = capturedLength;
    packet_->Frame[capturedLength] = 0;
    return packet_;
  }

 private:
  static constexpr size_t kInitialCapacity = 2048;
  ZV_CATPURE_DATA_PACKET* packet_ = nullptr;
  size_t capacity_ = 0;
};

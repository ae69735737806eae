// Packet records, their adapter references, and the stored memory limit.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "engine/packets/adapter_block.h"
#include "engine/packets/memory_limit.h"
#include "engine/packets/packet.h"
#include "platform/settings_store.h"

namespace {

// Builds a read buffer of a capture header followed by capturedLength frame bytes. The header's
// CapturedLength is set to claimedLength, so a test can make the header claim more than was
// delivered.
std::vector<BYTE> ReadBuffer(DWORD capturedLength, DWORD claimedLength) {
  std::vector<BYTE> buffer(sizeof(ZV_CAPTURE_HEADER) + capturedLength);
  ZV_CAPTURE_HEADER header{};
  header.TimeStamp = {0x11223344, 0x01D00000};
  header.CaptureWord1 = 7;
  header.CaptureWord2 = 9;
  header.MediumType = ZV_MEDIUM_WAN;
  header.CapturedLength = claimedLength;
  std::memcpy(buffer.data(), &header, sizeof header);
  // Frame bytes are i*7 truncated to a byte, for example 40*7 = 280, stored as 24, so any
  // misplaced copy changes the content.
  for (DWORD i = 0; i < capturedLength; ++i) buffer[sizeof header + i] = static_cast<BYTE>(i * 7);
  return buffer;
}

}  // namespace

TEST(PacketRecord, CopiesHeaderAndFrameAndHoldsTheAdapter) {
  ZV_ADAPTER_OPEN_BLOCK* adapter = CreateAdapterBlock("Test adapter", "veth0");
  std::vector<BYTE> buffer = ReadBuffer(60, 60);
  // Creating the packet takes its own reference on the adapter block, which is why the block's
  // count goes from 1 to 2 below.
  ZV_CATPURE_DATA_PACKET* packet = PsCreatePacket(adapter, buffer.data(), buffer.size());
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->ReferenceCount, 1);
  EXPECT_EQ(packet->Color, 0u);
  EXPECT_EQ(packet->FillCounter, 0u);
  // The header and frame compare equal to the whole buffer in one memcmp, so in the record the
  // frame follows the header directly.
  EXPECT_EQ(std::memcmp(&packet->Header, buffer.data(), buffer.size()), 0);
  EXPECT_EQ(PacketRecordSize(packet), buffer.size());
  EXPECT_EQ(adapter->ReferenceCount.load(), 2);

  // ReleaseAdapterBlock returns the count that remains.
  EXPECT_EQ(ReleaseAdapterBlock(adapter), 1) << "the engine lets go; the packet keeps the block alive";
  EXPECT_EQ(packet->Adapter->Description, "Test adapter");
  // PsReferencePacket and PsDereferencePacket both return the new count, and a result of 0 means
  // the record was freed.
  EXPECT_EQ(PsReferencePacket(packet), 2);
  EXPECT_EQ(PsDereferencePacket(packet), 1);
  EXPECT_EQ(PsDereferencePacket(packet), 0);  // frees packet and block (ASan checks)
}

TEST(PacketRecord, PacketsInUseCountRecordsUntilTheirLastRelease) {
  // Counts are taken relative to a snapshot, since other tests may leave packets in use.
  const PacketsInUse before = PsPacketsInUse();
  std::vector<BYTE> buffer = ReadBuffer(60, 60);
  ZV_CATPURE_DATA_PACKET* read = PsCreatePacket(nullptr, buffer.data(), buffer.size());
  const BYTE frame[100] = {};
  ZV_CATPURE_DATA_PACKET* composed = PsCreateSendPacket(nullptr, frame, sizeof frame);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(composed, nullptr);
  // The bytes in use are the allocation sizes for 60 and 100 frame bytes, not the frame lengths
  // alone.
  const uint64_t bytes = ZvPacketAllocationSize(60) + ZvPacketAllocationSize(100);
  EXPECT_EQ(PsPacketsInUse().packets, before.packets + 2);
  EXPECT_EQ(PsPacketsInUse().bytes, before.bytes + bytes);
  PsReferencePacket(read);
  PsDereferencePacket(read);
  EXPECT_EQ(PsPacketsInUse().packets, before.packets + 2) << "a reference is still held";
  PsDereferencePacket(read);
  PsDereferencePacket(composed);
  EXPECT_EQ(PsPacketsInUse().packets, before.packets);
  EXPECT_EQ(PsPacketsInUse().bytes, before.bytes);
}

TEST(PacketRecord, RefusesAHeaderClaimingMoreBytesThanDelivered) {
  // The header claims 21 frame bytes where 20 follow, a buffer one byte shorter than a header is
  // too short to hold one, and a claim of 0xFFFFFFFF with 4 bytes delivered must also be refused
  // even though header size plus that claim overflows 32 bits.
  std::vector<BYTE> buffer = ReadBuffer(20, 21);
  EXPECT_EQ(PsCreatePacket(nullptr, buffer.data(), buffer.size()), nullptr);
  EXPECT_EQ(PsCreatePacket(nullptr, buffer.data(), sizeof(ZV_CAPTURE_HEADER) - 1), nullptr);
  std::vector<BYTE> huge = ReadBuffer(4, 0xFFFFFFFF);
  EXPECT_EQ(PsCreatePacket(nullptr, huge.data(), huge.size()), nullptr);
}

TEST(PacketRecord, ComposedFrameTakesTheAdapterMediumAndTheTimeNow) {
  ZV_ADAPTER_OPEN_BLOCK* adapter = CreateAdapterBlock("", "wan0");
  adapter->Medium = ZV_MEDIUM_WAN;
  const BYTE frame[3] = {1, 2, 3};
  ZV_CATPURE_DATA_PACKET* packet = PsCreateSendPacket(adapter, frame, sizeof frame);
  ReleaseAdapterBlock(adapter);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->Header.MediumType, ZV_MEDIUM_WAN);
  EXPECT_EQ(packet->Header.CapturedLength, 3u);
  // A composed frame has no capture words, so they read as zero.
  EXPECT_EQ(packet->Header.CaptureWord1, 0u);
  // The timestamp is joined from its two 32-bit halves into one 64-bit tick count before the
  // comparison.
  uint64_t stamp = packet->Header.TimeStamp.dwLowDateTime | uint64_t{packet->Header.TimeStamp.dwHighDateTime} << 32;
  EXPECT_GT(stamp, 133000000000000000ull) << "after 2022";
  EXPECT_EQ(std::memcmp(packet->Frame, frame, 3), 0);
  PsDereferencePacket(packet);

  // With no adapter the medium falls back to 802.3, and a zero-length frame is still accepted.
  ZV_CATPURE_DATA_PACKET* detached = PsCreateSendPacket(nullptr, frame, 0);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->Header.MediumType, ZV_MEDIUM_802_3);
  PsDereferencePacket(detached);
}

TEST(PacketRecord, ReferenceCountsHoldAcrossThreads) {
  std::vector<BYTE> buffer = ReadBuffer(10, 10);
  ZV_ADAPTER_OPEN_BLOCK* adapter = CreateAdapterBlock("a", "b");
  ZV_CATPURE_DATA_PACKET* packet = PsCreatePacket(adapter, buffer.data(), buffer.size());
  ReleaseAdapterBlock(adapter);
  // Two threads each add and drop 100000 references while the creator's reference is held, so the
  // count must end at exactly 1.
  auto churn = [packet] {
    for (int i = 0; i < 100000; ++i) {
      PsReferencePacket(packet);
      PsDereferencePacket(packet);
    }
  };
  std::thread first(churn), second(churn);
  first.join();
  second.join();
  EXPECT_EQ(packet->ReferenceCount, 1);
  EXPECT_EQ(PsDereferencePacket(packet), 0);
}

TEST(MemoryLimit, StoredValueIsReadWithItsFloor) {
  DWORD limit = 0;
  // The first read expects no stored value and gets the default, 52428800 (50 MiB).
  PsReadMaxMemoryUsage(&limit);
  EXPECT_EQ(limit, 52428800u) << "missing value";

  struct Case {
    DWORD stored;
    DWORD read;
  } cases[] = {{1048576, 5242880}, {0, 5242880}, {5242880, 5242880}, {104857600, 104857600}};
  for (const Case& c : cases) {
    PsWriteMaxMemoryUsage(c.stored);
    PsReadMaxMemoryUsage(&limit);
    EXPECT_EQ(limit, c.read) << c.stored;
  }
  // The last value written is found in the settings store under MaxMemoryUsage.
  EXPECT_EQ(zv::settings::ReadDword(kZelvoranKey, "MaxMemoryUsage"), 104857600u);
}

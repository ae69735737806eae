// The layout of a capture data file (".zvd"): a 64-byte header, the packet records from
// offset 64, then the adapter table whose offset the header gives. Little-endian.
#pragma once

#include <bit>
#include <cstdint>

#include "sdk/zvsdk.h"

static_assert(std::endian::native == std::endian::little, "the file layout is read and written as it lies in memory");

constexpr int16_t kDataFileVersion = 1;
constexpr WORD kDataFileRevision = 5;
constexpr char kDataFileMagic[8] = {'Z', 'V', '_', 'D', 'A', 'T', 'A', '\0'};
constexpr size_t kDataFileMagicCompared = 7;

#pragma pack(push, 1)
struct ZV_DATA_FILE_HEADER {
  int16_t Version;
  WORD Revision;
  char Magic[8];
  DWORD PacketCount;
  DWORD AdapterCount;
  DWORD AdapterTableOffset;
  BYTE Reserved[40];
};
static_assert(sizeof(ZV_DATA_FILE_HEADER) == 64);

// The fixed front of a packet record; the frame's CapturedLength bytes follow.
struct ZV_DATA_RECORD_HEAD {
  DWORD RecordLength;  // bytes after this field: 28 + CapturedLength
  DWORD AdapterIndex;  // position in the adapter table
  ZV_CAPTURE_HEADER Header;
};
static_assert(sizeof(ZV_DATA_RECORD_HEAD) == 32);
#pragma pack(pop)

// The longest frame read from a file: libpcap's largest snapshot length, so no capture
// gives a longer one. A record claiming more (up to 4 GiB) is skipped, never allocated.
constexpr DWORD kLargestStoredFrame = 262144;

// RecordLength minus the frame: the adapter index and the capture header.
constexpr DWORD kRecordLengthOverhead = sizeof(ZV_DATA_RECORD_HEAD) - sizeof(DWORD);
// The smallest adapter record: two empty names, the medium, two address entries.
constexpr uint64_t kSmallestAdapterRecord = 4 + 4 + 4 + 2 * sizeof(ZV_NETWORK_ADDRESS);

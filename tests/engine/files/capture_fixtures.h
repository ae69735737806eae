// Building capture files byte by byte for the tests (malformed ones included), making
// packets, and writing and reading pcap files with libpcap as the independent oracle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/packets/adapter_block.h"
#include "engine/packets/packet_list.h"

namespace zv::test {

using Bytes = std::vector<uint8_t>;

// A packet of its own (reference count 1) from the given fields.
ZV_CATPURE_DATA_PACKET* MakePacket(ZV_ADAPTER_OPEN_BLOCK* adapter, const Bytes& frame, uint64_t fileTime,
                                   DWORD medium = ZV_MEDIUM_802_3, DWORD word1 = 0, DWORD word2 = 0);

// A packet list released when the test ends.
struct OwnedPackets {
  PacketList list;
  OwnedPackets() = default;
  OwnedPackets(const OwnedPackets&) = delete;
  OwnedPackets& operator=(const OwnedPackets&) = delete;
  ~OwnedPackets() { ReleasePacketList(list); }
};

// An adapter block released when the test ends.
struct OwnedAdapter {
  ZV_ADAPTER_OPEN_BLOCK* block;
  OwnedAdapter(const std::string& description, const std::string& deviceName)
      : block(CreateAdapterBlock(description, deviceName)) {}
  OwnedAdapter(const OwnedAdapter&) = delete;
  OwnedAdapter& operator=(const OwnedAdapter&) = delete;
  ~OwnedAdapter() { ReleaseAdapterBlock(block); }
};

// One packet record of a capture data file; lengths default to the consistent values.
struct RecordLayout {
  DWORD adapterIndex = 0;
  Bytes frame;
  uint64_t fileTime = 0;
  DWORD medium = 0;
  DWORD word1 = 0;
  DWORD word2 = 0;
  std::optional<DWORD> recordLength;    // default 28 + frame size
  std::optional<DWORD> capturedLength;  // default frame size
};

RecordLayout Record(DWORD adapterIndex, Bytes frame, uint64_t fileTime, DWORD medium = 0, DWORD word1 = 0,
                    DWORD word2 = 0);

struct AdapterLayout {
  std::string name;
  std::string deviceName;
  DWORD medium = 0;
  BYTE permanent[6] = {};
  BYTE current[6] = {};
};

struct DataFileLayout {
  int16_t version = 1;
  WORD revision = 5;
  std::optional<DWORD> packetCount;   // default: the number of records
  std::optional<DWORD> adapterCount;  // default: the number of adapters
  std::optional<DWORD> tableOffset;   // default: right after the records
  std::vector<RecordLayout> records;
  std::vector<AdapterLayout> adapters;
};

// The file's bytes, laid out independently of the engine's writer.
Bytes BuildDataFile(const DataFileLayout& layout);
// The address entry an adapter record holds for an adapter of that description.
ZV_NETWORK_ADDRESS LocalAddressEntry(const BYTE* address, DWORD flags, const std::string& description);

struct PcapFrame {
  int64_t seconds = 0;
  uint32_t fraction = 0;  // microseconds, or nanoseconds in a nanosecond file
  Bytes data;
  uint32_t wireLength = 0;  // 0: the captured length
};

// Writes a pcap file with libpcap's own writer.
void WritePcapWithLibpcap(const std::string& path, int linkType, bool nanoseconds, const std::vector<PcapFrame>& frames);
// Reads a pcap or pcapng file with libpcap; fraction in microseconds or nanoseconds as asked.
std::vector<PcapFrame> ReadPcapWithLibpcap(const std::string& path, bool nanoseconds, int* linkType = nullptr);

// A pcapng file: one section, the interfaces (with if_name / if_description options when
// not empty), then one enhanced packet block per frame on the given interface, stamped in
// microseconds from 2023-11-14 22:13:20 on, 1 ms apart.
struct PcapngInterfaceLayout {
  std::string name;
  std::string description;
  int linkType = -1;            // -1: the file's link type
  uint32_t snapLength = 262144;
  int timestampResolution = -1;  // the if_tsresol byte; -1: none (microseconds)
  int64_t timestampOffset = 0;   // if_tsoffset seconds; 0: none
};
struct PcapngPacketLayout {
  uint32_t interface = 0;
  Bytes data;
};
Bytes BuildPcapng(int linkType, const std::vector<PcapngInterfaceLayout>& interfaces,
                  const std::vector<PcapngPacketLayout>& packets);

// An Ethernet frame: destination, source, type, then payload bytes 0, 1, 2, ...
Bytes EthernetFrame(uint8_t destinationLast, uint8_t sourceLast, uint16_t type, size_t payload);

}  // namespace zv::test

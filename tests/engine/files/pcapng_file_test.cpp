// pcapng files: writing one interface block per adapter with nanosecond stamps (read back
// by libpcap), and reading whole files with our block reader: interfaces of different link
// types and snapshot lengths, timestamp resolutions, both byte orders, a file merged by
// mergecap, and damaged files that keep what was read and say why.
#include <gtest/gtest.h>

#include <pcap/dlt.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/capture_file_reader.h"
#include "engine/files/capture_file_saving.h"
#include "engine/files/pcapng_file_writer.h"
#include "engine/packets/packet_time_text.h"
#include "platform/time_utils.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

Bytes FrameOf(const ZV_CATPURE_DATA_PACKET* packet) {
  return Bytes(packet->Frame, packet->Frame + packet->Header.CapturedLength);
}

// Formats the stamp into a fixed-size buffer and returns it as a string for direct comparison.
std::string TimeOf(const ZV_CATPURE_DATA_PACKET* packet) {
  char text[kPacketTimeTextSize];
  FormatPacketTime(packet->Header.TimeStamp, text);
  return text;
}

uint64_t StampOf(const ZV_CATPURE_DATA_PACKET* packet) {
  return uint64_t{packet->Header.TimeStamp.dwHighDateTime} << 32 | packet->Header.TimeStamp.dwLowDateTime;
}

// Copies 4 bytes in host byte order; memcpy avoids an unaligned read from the byte vector.
uint32_t Le32(const Bytes& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, &bytes[at], sizeof value);
  return value;
}

// Reverses size bytes starting at at, which turns one field's byte order.
void Swap(Bytes& bytes, size_t at, size_t size) {
  std::reverse(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}

// The same file in the other byte order: the blocks BuildPcapng writes (section header,
// interface descriptions with text options, enhanced packet blocks).
Bytes BigEndian(Bytes file) {
  // Each block's type and total length are read before the block is swapped, because the walk
  // needs the little-endian length to find the next block.
  for (size_t at = 0; at < file.size();) {
    const uint32_t type = Le32(file, at);
    const uint32_t length = Le32(file, at + 4);
    const size_t body = at + 8;
    // Section header: byte-order magic 4 bytes, major 2, minor 2, section length 8, each swapped
    // as its own field.
    if (type == 0x0A0D0D0A) {
      Swap(file, body, 4);
      Swap(file, body + 4, 2);
      Swap(file, body + 6, 2);
      Swap(file, body + 8, 8);
    } else if (type == 1) {
      Swap(file, body, 2);
      Swap(file, body + 4, 4);
      for (size_t option = body + 8; option + 4 <= at + length - 4;) {
        // The option length is read in little-endian before the swap. A 4-byte value such as eth0
        // advances 4 + 4 = 8 bytes, and 14 bytes of text advance 4 + 16.
        const size_t optionLength = static_cast<size_t>(file[option + 2] | file[option + 3] << 8);
        Swap(file, option, 2);
        Swap(file, option + 2, 2);
        option += 4 + ((optionLength + 3) & ~size_t{3});
      }
    } else if (type == 6) {
      // Enhanced packet block: interface ID, timestamp high, timestamp low, captured length and
      // original length, five 32-bit words. The frame bytes that follow keep their order.
      for (size_t word = 0; word < 5; ++word) Swap(file, body + 4 * word, 4);
    }
    // The type and both copies of the total length are swapped last, after the body, which the
    // walk read while still little-endian.
    Swap(file, at, 4);
    Swap(file, at + 4, 4);
    Swap(file, at + length - 4, 4);
    at += length;
  }
  return file;
}

// The first packet on each of three interfaces of different link types and snapshot
// lengths: Ethernet, Linux cooked and raw IP. Files hold LINKTYPE_ values: raw IP is 101
// there, while libpcap's DLT_RAW is 12.
constexpr int kLinkTypeRaw = 101;

Bytes MixedInterfaces() {
  const Bytes ethernet = EthernetFrame(1, 2, 0x0800, 46);
  // A 16-byte cooked header (address length 6, protocol 0x0800) followed by a bare 20-byte IPv4
  // header.
  Bytes cooked = {0, 0, 0, 1, 0, 6, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0x08, 0x00};
  const Bytes ip = {0x45, 0, 0, 20, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
  cooked.insert(cooked.end(), ip.begin(), ip.end());
  // Snapshot lengths 262144, 65535 and 1500. The fourth packet returns to interface 0 to check
  // that the adapter is reused.
  return BuildPcapng(DLT_EN10MB,
                     {{"eth0", "Intel Ethernet", DLT_EN10MB, 262144},
                      {"any", "", DLT_LINUX_SLL, 65535},
                      {"tun0", "", kLinkTypeRaw, 1500}},
                     {{0, ethernet}, {1, cooked}, {2, ip}, {0, ethernet}});
}

void ExpectMixedInterfacesRead(const std::string& path) {
  OwnedPackets packets;
  CaptureReadReport report;
  ASSERT_EQ(LoadCaptureFile(path, packets.list, &report), PS_SUCCESS);
  EXPECT_FALSE(report.stoppedEarly) << report.stopReason;
  ASSERT_EQ(packets.list.size(), 4u);
  EXPECT_EQ(FrameOf(packets.list[0]), EthernetFrame(1, 2, 0x0800, 46));
  EXPECT_EQ(packets.list[0]->Adapter->Description, "Intel Ethernet");
  EXPECT_EQ(packets.list[1]->Adapter->DeviceName, "any");
  EXPECT_EQ(packets.list[2]->Adapter->DeviceName, "tun0");
  EXPECT_EQ(packets.list[3]->Adapter, packets.list[0]->Adapter);
  // Both the cooked and the raw IP frames become a 14-byte Ethernet header plus the 20-byte IP
  // header. Byte 12 starts the 0x0800 type, and byte 14 is the IP header's first byte.
  for (size_t i = 1; i < 3; ++i) {
    ASSERT_EQ(packets.list[i]->Header.CapturedLength, 34u) << "an Ethernet header before the 20-byte IP header";
    EXPECT_EQ(packets.list[i]->Frame[12], 0x08);
    EXPECT_EQ(packets.list[i]->Frame[14], 0x45);
  }
  // The stamps step by 1000 units per packet, so the fourth packet, at microsecond resolution, is
  // 3 ms after the first.
  EXPECT_EQ(TimeOf(packets.list[0]), "2023-11-14 22:13:20.000");
  EXPECT_EQ(TimeOf(packets.list[3]), "2023-11-14 22:13:20.003");
}

TEST(PcapngFile, InterfacesOfDifferentLinkTypesAndSnapshotLengthsAreReadInBothByteOrders) {
  const std::string little = ScratchPath("mixed.pcapng");
  WriteBytes(little, MixedInterfaces());
  ExpectMixedInterfacesRead(little);
  const std::string big = ScratchPath("mixed-big.pcapng");
  WriteBytes(big, BigEndian(MixedInterfaces()));
  ExpectMixedInterfacesRead(big);
}

// The stamps count in the interface's resolution (10^-n or 2^-n seconds), plus its offset.
TEST(PcapngFile, TimestampResolutionAndOffsetOfEachInterfaceApply) {
  const Bytes frame = EthernetFrame(1, 2, 0x0800, 46);
  PcapngInterfaceLayout micro{"micro", ""};
  PcapngInterfaceLayout nano{"nano", ""};
  // A value of 9 means units of 10^-9 s. The high bit marks a power of two, so 0x80 | 20 means
  // 2^-20 s.
  nano.timestampResolution = 9;
  PcapngInterfaceLayout binary{"binary", ""};
  binary.timestampResolution = 0x80 | 20;  // 2^-20 s
  PcapngInterfaceLayout offset{"offset", ""};
  offset.timestampOffset = 3600;
  const std::string path = ScratchPath("resolutions.pcapng");
  WriteBytes(path, BuildPcapng(DLT_EN10MB, {micro, nano, binary, offset},
                               {{0, frame}, {1, frame}, {2, frame}, {3, frame}}));
  OwnedPackets packets;
  ASSERT_EQ(LoadCaptureFile(path, packets.list), PS_SUCCESS);
  ASSERT_EQ(packets.list.size(), 4u);
  // BuildPcapng stamps 1700000000000000 + 1000 per packet, in each interface's units.
  EXPECT_EQ(StampOf(packets.list[0]), zv::platform::FileTimeFromUnix(1700000000, 0));
  EXPECT_EQ(StampOf(packets.list[1]), zv::platform::FileTimeFromUnix(1700000, 1000));
  // Packet 2 counts 2^-20 s units. The seconds are the units shifted right by 20, and the low 20
  // bits times 10^9, shifted right by 20, give the nanoseconds.
  const uint64_t binaryUnits = 1700000000002000ull;
  EXPECT_EQ(StampOf(packets.list[2]),
            zv::platform::FileTimeFromUnix(static_cast<int64_t>(binaryUnits >> 20),
                                           static_cast<uint32_t>((binaryUnits & 0xFFFFF) * 1000000000ull >> 20)));
  // Packet 3 is 1700000000003000 µs, which is 1700000000 s plus 3000000 ns, and the interface
  // offset adds 3600 s.
  EXPECT_EQ(StampOf(packets.list[3]), zv::platform::FileTimeFromUnix(1700000000 + 3600, 3000000));
}

// The case users meet: two captures of different link types merged into one pcapng file.
TEST(PcapngFile, AFileMergedByMergecapIsReadWhole) {
  // std::system returns nonzero when mergecap cannot be run, and the test is skipped in that case.
  if (std::system("mergecap -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "mergecap is not installed";
  std::vector<PcapFrame> ethernet(2);
  ethernet[0] = {1700000000, 1, EthernetFrame(1, 2, 0x0800, 46), 0};
  ethernet[1] = {1700000002, 3, EthernetFrame(3, 4, 0x0806, 28), 0};
  std::vector<PcapFrame> cooked(1);
  // A 16-byte cooked header with address length 6 and protocol 0x0806, followed by 2 bytes of
  // payload.
  cooked[0] = {1700000001, 2, {0, 0, 0, 1, 0, 6, 2, 0, 0, 0, 0, 9, 0, 0, 0x08, 0x06, 0, 1}, 0};
  const std::string first = ScratchPath("ethernet.pcap");
  const std::string second = ScratchPath("cooked.pcap");
  WritePcapWithLibpcap(first, DLT_EN10MB, false, ethernet);
  WritePcapWithLibpcap(second, DLT_LINUX_SLL, false, cooked);
  const std::string merged = ScratchPath("merged.pcapng");
  // Single quotes keep scratch paths with spaces together as one shell argument.
  const std::string command = "mergecap -F pcapng -w '" + merged + "' '" + first + "' '" + second + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  OwnedPackets packets;
  CaptureReadReport report;
  ASSERT_EQ(LoadCaptureFile(merged, packets.list, &report), PS_SUCCESS);
  EXPECT_FALSE(report.stoppedEarly) << report.stopReason;
  // The stamps 1700000000, 1700000001 and 1700000002 put the cooked packet between the two
  // Ethernet ones in the merged file.
  ASSERT_EQ(packets.list.size(), 3u);
  EXPECT_EQ(FrameOf(packets.list[0]), ethernet[0].data);
  EXPECT_EQ(packets.list[1]->Header.CapturedLength, 14u + 2u) << "the cooked frame, given an Ethernet header";
  EXPECT_EQ(FrameOf(packets.list[2]), ethernet[1].data);
  // The pcap fraction 2 is in microseconds, which is 2000 ns here.
  EXPECT_EQ(StampOf(packets.list[1]), zv::platform::FileTimeFromUnix(1700000001, 2000));
  EXPECT_NE(packets.list[0]->Adapter, packets.list[1]->Adapter);
}

TEST(PcapngFile, WritesOneInterfacePerAdapterWithNamesAndNanosecondStamps) {
  OwnedAdapter ethernet("Intel Ethernet", "eth0");
  OwnedAdapter loopback("Loopback", "lo");
  const uint64_t first = zv::platform::FileTimeFromUnix(1700000000, 123456700);
  const uint64_t far = zv::platform::FileTimeFromUnix(4102444800, 100);  // 2100-01-01, past 32-bit seconds
  OwnedPackets packets;
  // Packets on the same adapter share an interface. The TCP connection packet has no link type and
  // is skipped. The adapterless packet gets a third interface, whose name falls back to the file
  // name.
  packets.list = {MakePacket(ethernet.block, EthernetFrame(1, 2, 0x0800, 46), first),
                  MakePacket(loopback.block, EthernetFrame(3, 4, 0x0800, 3), first + 10),
                  MakePacket(ethernet.block, EthernetFrame(5, 6, 0x0806, 28), far),
                  MakePacket(ethernet.block, Bytes(40, 7), first, ZV_MEDIUM_CONNECTION_TCP),
                  MakePacket(nullptr, EthernetFrame(7, 8, 0x88B5, 1), first)};
  const std::string path = ScratchPath("written.pcapng");
  PcapWriteReport report;
  ASSERT_EQ(SaveCaptureFile(path, packets.list, &report), PS_SUCCESS);
  EXPECT_EQ(report.written, 4u);
  EXPECT_EQ(report.skippedNoLinkType, 1u);
  EXPECT_EQ(DetectCaptureFileKind(path), CaptureFileKind::Pcapng);

  int linkType = 0;
  // true reads back at nanosecond precision, so the written nanoseconds compare exactly.
  std::vector<PcapFrame> reread = ReadPcapWithLibpcap(path, true, &linkType);
  EXPECT_EQ(linkType, DLT_EN10MB);
  ASSERT_EQ(reread.size(), 4u);
  EXPECT_EQ(reread[0].seconds, 1700000000);
  EXPECT_EQ(reread[0].fraction, 123456700u) << "nanoseconds";
  // first + 10 ticks of 100 ns adds 1000 ns: 123456700 becomes 123457700.
  EXPECT_EQ(reread[1].fraction, 123457700u);
  EXPECT_EQ(reread[2].seconds, 4102444800);
  EXPECT_EQ(reread[3].data, EthernetFrame(7, 8, 0x88B5, 1));

  OwnedPackets loaded;
  ASSERT_EQ(LoadCaptureFile(path, loaded.list), PS_SUCCESS);
  ASSERT_EQ(loaded.list.size(), 4u);
  EXPECT_EQ(loaded.list[0]->Adapter->Description, "Intel Ethernet");
  EXPECT_EQ(loaded.list[0]->Adapter->DeviceName, "eth0");
  EXPECT_EQ(loaded.list[1]->Adapter->Description, "Loopback");
  EXPECT_EQ(loaded.list[2]->Adapter, loaded.list[0]->Adapter) << "one interface block per adapter";
  EXPECT_EQ(loaded.list[3]->Adapter->Description, "written.pcapng interface 2");
  EXPECT_EQ(StampOf(loaded.list[0]), first);
  EXPECT_EQ(StampOf(loaded.list[2]), far);
  EXPECT_EQ(TimeOf(loaded.list[2]), "2100-01-01 00:00:00.000");
}

TEST(PcapngFile, SavingRefusesANameOfNoKnownFormat) {
  OwnedPackets packets;
  packets.list.push_back(MakePacket(nullptr, EthernetFrame(1, 2, 0x0800, 46), 1));
  // A name without an ending, a known ending followed by .bak, and a name that is only the ending
  // are all refused.
  for (const char* name : {"capture", "capture.txt", "capture.pcapng.bak", ".pcap"}) {
    const std::string path = ScratchPath(name);
    EXPECT_EQ(SaveCaptureFile(path, packets.list), PS_INVALID_PARAMETER) << name;
    // A refused save must create no file at all.
    EXPECT_FALSE(FileExists(path)) << name;
    CaptureFileWriter writer;
    // The writer applies the same name check when it opens.
    EXPECT_EQ(writer.Open(path), PS_INVALID_PARAMETER) << name;
  }
  EXPECT_NE(UnknownFormatMessage("x.txt").find("name it .pcapng, .pcap, .cap or .zvd"), std::string::npos);
}

// Damage anywhere keeps the packets before it and gives the reason; nothing is read past
// the bytes of a block (the sanitizers watch).
TEST(PcapngFile, DamagedFilesKeepWhatWasReadAndSayWhy) {
  const Bytes whole = MixedInterfaces();
  // The last enhanced packet block is 12 bytes of type and both lengths, 20 bytes of fields and
  // the 60-byte frame, 92 bytes in all.
  const size_t lastBlock = whole.size() - (12 + 20 + 60);  // the last packet: 60-byte frame
  struct Case {
    const char* name;
    Bytes bytes;
    size_t packets;
    bool stopped;
  };
  // Cuts the file 30 bytes into the last block.
  Bytes cut(whole.begin(), whole.begin() + static_cast<long>(lastBlock + 30));
  Bytes oddLength = whole;
  // Byte 4 of the block is the low byte of the total length. Adding 2 makes the length no longer a
  // multiple of 4.
  oddLength[lastBlock + 4] += 2;
  Bytes hugeLength = whole;
  // Byte 7 is the length's high byte, so the block now claims almost 2 GiB, far past the end of
  // the file.
  hugeLength[lastBlock + 7] = 0x7F;
  Bytes badTrailer = whole;
  // Flipping one bit of the trailing length copy makes it disagree with the leading length.
  badTrailer[whole.size() - 4] ^= 0x10;
  Bytes longCapture = whole;
  // Body offset 12 is the captured length's low byte, after the interface ID and both stamp words.
  // A value of 255 exceeds the 60 bytes the block holds.
  longCapture[lastBlock + 8 + 12] = 0xFF;  // captured length beyond the block
  Bytes unknownInterface = whole;
  // No interface 9 exists, so the packet is skipped and counted, but reading goes on without a
  // stop reason.
  unknownInterface[lastBlock + 8] = 9;
  const Case cases[] = {{"cut", cut, 3, true},
                        {"odd-length", oddLength, 3, true},
                        {"huge-length", hugeLength, 3, true},
                        {"bad-trailer", badTrailer, 3, true},
                        {"long-capture", longCapture, 3, true},
                        {"unknown-interface", unknownInterface, 3, false}};
  for (const Case& c : cases) {
    const std::string path = ScratchPath(std::string(c.name) + ".pcapng");
    WriteBytes(path, c.bytes);
    OwnedPackets packets;
    CaptureReadReport report;
    ASSERT_EQ(LoadCaptureFile(path, packets.list, &report), PS_SUCCESS) << c.name;
    EXPECT_EQ(packets.list.size(), c.packets) << c.name;
    EXPECT_EQ(report.stoppedEarly, c.stopped) << c.name;
    EXPECT_EQ(report.stopReason.empty(), !c.stopped) << c.name;
  }
  // The loop above checks only counts and stops, so the file is loaded again here to read the skip
  // counter.
  CaptureReadReport unknown;
  WriteBytes(ScratchPath("unknown.pcapng"), unknownInterface);
  OwnedPackets ignored;
  LoadCaptureFile(ScratchPath("unknown.pcapng"), ignored.list, &unknown);
  EXPECT_EQ(unknown.skippedUnknownInterface, 1u);

  // Each length cuts the file inside its first section header block, whose minimum size without
  // options is 28 bytes. These files fail outright instead of loading zero packets.
  for (size_t length : {size_t{4}, size_t{12}, size_t{27}}) {
    const std::string path = ScratchPath("short-header.pcapng");
    WriteBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    OwnedPackets none;
    EXPECT_EQ(LoadCaptureFile(path, none.list), PS_FAILURE) << length;
  }
}

}  // namespace
}  // namespace zv::test

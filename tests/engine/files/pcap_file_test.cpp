// pcap and pcapng files: reading through libpcap with timestamps, truncated frames and
// interfaces, link types given an Ethernet header, the file kind told by magic, writing
// pcap, and the round trip pcap -> capture data file -> pcap checked with libpcap.
#include <gtest/gtest.h>

#include <pcap/dlt.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/capture_data_file.h"
#include "engine/files/capture_file_reader.h"
#include "engine/files/capture_file_saving.h"
#include "engine/files/pcap_file_writer.h"
#include "engine/packets/packet_time_text.h"
#include "platform/time_utils.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// Byte i is seed * 7 + i, wrapped to 8 bits, so seed 1 with size 3 gives 7, 8, 9. Different seeds
// give different frames, so a frame that lands in the wrong place shows up in a comparison.
Bytes Payload(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed * 7 + i);
  return bytes;
}

// Appends the parts in the order given; an empty list gives an empty buffer.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Copies only the CapturedLength bytes. A truncated frame therefore compares against what was
// captured, not against its wire length.
Bytes FrameOf(const ZV_CATPURE_DATA_PACKET* packet) {
  return Bytes(packet->Frame, packet->Frame + packet->Header.CapturedLength);
}

// Joins the high and low 32-bit halves into one 64-bit count. That count is in 100-nanosecond
// ticks: 1234567890 seconds after the Unix epoch is kFileTimeUnixEpoch plus 12345678900000000.
// Comparisons use FileTimeFromUnix on the same scale.
uint64_t StampOf(const ZV_CATPURE_DATA_PACKET* packet) {
  return uint64_t{packet->Header.TimeStamp.dwHighDateTime} << 32 | packet->Header.TimeStamp.dwLowDateTime;
}

// Six frames, one hour apart. Their sizes cover a normal frame, a full Ethernet frame, a 14-byte
// header alone, a 9000-byte jumbo and an empty frame. The fraction is i * 123457 mod 1000000
// microseconds: 0, 123457, 246914 and so on, up to 617285 for i = 5.
std::vector<PcapFrame> MixedFrames() {
  std::vector<PcapFrame> frames;
  const size_t sizes[] = {60, 1514, 14, 9000, 0, 342};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    PcapFrame frame;
    frame.seconds = 1700000000 + static_cast<int64_t>(i) * 3600;
    frame.fraction = static_cast<uint32_t>(i * 123457 % 1000000);
    frame.data = Payload(sizes[i], static_cast<uint8_t>(i));
    frames.push_back(frame);
  }
  // The wire length of 4000 is larger than the 1514 captured bytes, so this record is a truncated
  // frame.
  frames[1].wireLength = 4000;  // cut by the capture's snapshot length
  return frames;
}

TEST(PcapFile, RoundTripThroughACaptureDataFileKeepsFramesAndMicroseconds) {
  std::vector<PcapFrame> original = MixedFrames();
  std::string pcap = ScratchPath("original.pcap");
  // The false asks for a microsecond pcap; the nanosecond test passes true.
  WritePcapWithLibpcap(pcap, DLT_EN10MB, false, original);

  OwnedPackets fromPcap;
  ASSERT_EQ(LoadCaptureFile(pcap, fromPcap.list), PS_SUCCESS);
  ASSERT_EQ(fromPcap.list.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) {
    const ZV_CATPURE_DATA_PACKET* packet = fromPcap.list[i];
    EXPECT_EQ(FrameOf(packet), original[i].data) << "truncated frames keep what was captured";
    // The pcap fraction is in microseconds, and FileTimeFromUnix takes nanoseconds, hence the *
    // 1000.
    EXPECT_EQ(StampOf(packet), zv::platform::FileTimeFromUnix(original[i].seconds, original[i].fraction * 1000));
    EXPECT_EQ(packet->Header.MediumType, ZV_MEDIUM_802_3);
    EXPECT_EQ(packet->Header.CaptureWord1, 0u);
  }
  // The packets go through three formats: pcap, then the capture data file, then pcap again. Each
  // step must keep the bytes and the microseconds for the final comparison with the original to
  // pass.
  std::string dataFile = ScratchPath("converted.zvd");
  ASSERT_EQ(SaveCaptureData(dataFile, fromPcap.list), PS_SUCCESS);
  OwnedPackets fromDataFile;
  ASSERT_EQ(LoadCaptureFile(dataFile, fromDataFile.list), PS_SUCCESS);
  std::string back = ScratchPath("back.pcap");
  ASSERT_EQ(SavePcapFile(back, fromDataFile.list), PS_SUCCESS);

  int linkType = 0;
  // Reading back at microsecond precision lets the fraction compare directly with the microseconds
  // that were written.
  std::vector<PcapFrame> reread = ReadPcapWithLibpcap(back, false, &linkType);
  EXPECT_EQ(linkType, DLT_EN10MB);
  ASSERT_EQ(reread.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(reread[i].seconds, original[i].seconds) << i;
    EXPECT_EQ(reread[i].fraction, original[i].fraction) << i;
    EXPECT_EQ(reread[i].data, original[i].data) << i;
  }
}

TEST(PcapFile, NanosecondFilesKeepTenthsOfMicroseconds) {
  std::vector<PcapFrame> frames(1);
  frames[0].seconds = 1234567890;
  // 987654321 ns is 9876543 ticks of 100 ns, which drops the last 21 ns. The expected stamp adds
  // this to 1234567890 s × 10^7 ticks.
  frames[0].fraction = 987654321;
  frames[0].data = Payload(60, 1);
  std::string path = ScratchPath("nano.pcap");
  WritePcapWithLibpcap(path, DLT_EN10MB, true, frames);
  OwnedPackets packets;
  ASSERT_EQ(LoadCaptureFile(path, packets.list), PS_SUCCESS);
  ASSERT_EQ(packets.list.size(), 1u);
  EXPECT_EQ(StampOf(packets.list[0]), zv::platform::kFileTimeUnixEpoch + 12345678900000000ull + 9876543ull);

  std::string micro = ScratchPath("micro.pcap");
  // Saving the 100 ns stamp to a microsecond pcap keeps 9876543 / 10 = 987654 µs. The remaining
  // 0.3 µs is dropped, not rounded up.
  ASSERT_EQ(SavePcapFile(micro, packets.list), PS_SUCCESS);
  std::vector<PcapFrame> reread = ReadPcapWithLibpcap(micro, false);
  ASSERT_EQ(reread.size(), 1u);
  EXPECT_EQ(reread[0].seconds, 1234567890);
  EXPECT_EQ(reread[0].fraction, 987654u);
}

// A pcap record's seconds are unsigned: stamps from 2038 to 2106 are not dates before 1970,
// read or written.
TEST(PcapFile, SecondsAreUnsigned32BitUpTo2106) {
  struct Case {
    int64_t seconds;
    const char* shown;
  };
  // 0x7FFFFFFF is the last second a signed 32-bit field can hold, and 0x80000000 would turn
  // negative if read as signed. 0xFFFFFFFF is the largest unsigned value, which lands in 2106.
  const Case cases[] = {{0, "1970-01-01 00:00:00.000"},
                        {0x7FFFFFFF, "2038-01-19 03:14:07.000"},
                        {0x80000000, "2038-01-19 03:14:08.000"},
                        {0xFFFFFFFF, "2106-02-07 06:28:15.000"}};
  std::vector<PcapFrame> frames;
  // The braces fill seconds, fraction, data and wireLength in that order, with no fraction and no
  // wire length.
  for (const Case& c : cases) frames.push_back({c.seconds, 0, Payload(60, 1), 0});
  std::string path = ScratchPath("far-future.pcap");
  WritePcapWithLibpcap(path, DLT_EN10MB, false, frames);
  OwnedPackets packets;
  ASSERT_EQ(LoadCaptureFile(path, packets.list), PS_SUCCESS);
  ASSERT_EQ(packets.list.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    char text[kPacketTimeTextSize];
    FormatPacketTime(packets.list[i]->Header.TimeStamp, text);
    EXPECT_STREQ(text, cases[i].shown);
  }
  std::string written = ScratchPath("far-future-again.pcap");
  ASSERT_EQ(SavePcapFile(written, packets.list), PS_SUCCESS);
  std::vector<PcapFrame> reread = ReadPcapWithLibpcap(written, false);
  ASSERT_EQ(reread.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Both sides are cast to uint32_t, so the comparison holds however the reader widens or signs
    // the seconds.
    EXPECT_EQ(static_cast<uint32_t>(reread[i].seconds), static_cast<uint32_t>(cases[i].seconds)) << i;
  }
}

// Linux cooked headers: packet type, ARPHRD type, address length, 8 address bytes, protocol.
Bytes Sll(uint16_t addressLength, const Bytes& address8, uint16_t protocol) {
  // Packet type 0 and ARPHRD type 1 come first, then the big-endian address length, then 8 address
  // bytes. The big-endian protocol ends a 16-byte header.
  Bytes header = {0, 0, 0, 1, static_cast<uint8_t>(addressLength >> 8), static_cast<uint8_t>(addressLength)};
  std::copy(address8.begin(), address8.end(), std::back_inserter(header));
  header.push_back(static_cast<uint8_t>(protocol >> 8));
  header.push_back(static_cast<uint8_t>(protocol));
  return header;
}

// SLL2: protocol, reserved, interface index, ARPHRD type, packet type, address length, address.
Bytes Sll2(uint16_t protocol, uint8_t addressLength, const Bytes& address8) {
  // Protocol 2 bytes, reserved 2, interface index 3 in 4 bytes, ARPHRD 1 in 2, packet type 4,
  // address length 1 byte. The 8 address bytes complete a 20-byte header.
  Bytes header = {static_cast<uint8_t>(protocol >> 8), static_cast<uint8_t>(protocol), 0, 0, 0, 0, 0, 3, 0, 1, 4,
                  addressLength};
  std::copy(address8.begin(), address8.end(), std::back_inserter(header));
  return header;
}

// Linux cooked and raw IP frames get an Ethernet header until their own decoders take
// them; every other frame, and one too short or not IP for that, is kept as it is under
// the medium of its link type.
TEST(PcapFile, EveryFrameIsKeptUnderItsLinkTypesMedium) {
  // mac8 fills the cooked headers' 8-byte address field. Only when the address length is 6 do its
  // first six bytes (mac6) become the Ethernet source.
  const Bytes mac8 = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0xEE, 0xFF};
  const Bytes mac6 = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  const Bytes zero6(6, 0);
  // IPv4 starts with 0x45 and IPv6 with 0x60; the raw cases pick the EtherType from this first
  // byte. The llc frame is 38 bytes, and that length reappears as the 802.3 length field.
  const Bytes ipv4 = Concat({{0x45, 0x00}, Payload(38, 2)});
  const Bytes ipv6 = Concat({{0x60, 0x00}, Payload(50, 3)});
  const Bytes llc = Concat({{0x42, 0x42, 0x03}, Payload(35, 4)});
  constexpr DWORD kEthernet = ZV_MEDIUM_802_3;
  struct Case {
    const char* what;
    int linkType;  // DLT_ value
    Bytes frame;
    Bytes expected;  // empty: the frame as it is
    DWORD medium;
  };
  // Each converted frame gets zero destination bytes. The source is mac6 only when the address
  // length is 6, and zeros otherwise. The type is the cooked protocol, except that 802.2 protocol
  // 0x0004 becomes the length 38. Frames one byte short of the 16- or 20-byte cooked header, or
  // raw frames not starting as IP, keep their bytes. Their medium is 0x10000 plus the file's
  // LINKTYPE_ value, e.g. 113 for Linux cooked and 101 for raw IP.
  const Case cases[] = {
      {"ethernet as is", DLT_EN10MB, Payload(60, 9), {}, kEthernet},
      {"ethernet runt as is", DLT_EN10MB, Payload(5, 9), {}, kEthernet},
      {"sll ipv4 with source", DLT_LINUX_SLL, Concat({Sll(6, mac8, 0x0800), ipv4}),
       Concat({zero6, mac6, {0x08, 0x00}, ipv4}), kEthernet},
      {"sll without address", DLT_LINUX_SLL, Concat({Sll(0, mac8, 0x0806), ipv4}),
       Concat({zero6, zero6, {0x08, 0x06}, ipv4}), kEthernet},
      {"sll with 8-byte address", DLT_LINUX_SLL, Concat({Sll(8, mac8, 0x86DD), ipv6}),
       Concat({zero6, zero6, {0x86, 0xDD}, ipv6}), kEthernet},
      {"sll 802.2 frame reads as 802.3", DLT_LINUX_SLL, Concat({Sll(6, mac8, 0x0004), llc}),
       Concat({zero6, mac6, {0x00, 38}, llc}), kEthernet},
      {"sll header only", DLT_LINUX_SLL, Sll(6, mac8, 0x0800), Concat({zero6, mac6, {0x08, 0x00}}), kEthernet},
      {"sll2 ipv6 with source", DLT_LINUX_SLL2, Concat({Sll2(0x86DD, 6, mac8), ipv6}),
       Concat({zero6, mac6, {0x86, 0xDD}, ipv6}), kEthernet},
      {"raw ipv4", DLT_RAW, ipv4, Concat({zero6, zero6, {0x08, 0x00}, ipv4}), kEthernet},
      {"raw ipv6", DLT_RAW, ipv6, Concat({zero6, zero6, {0x86, 0xDD}, ipv6}), kEthernet},
      {"ipv4 link type is the ip root's medium", DLT_IPV4, ipv4, {}, ZV_MEDIUM_CONNECTION_IP},
      {"sll shorter than its header", DLT_LINUX_SLL, Payload(15, 1), {}, 0x10000 + 113},
      {"sll2 shorter than its header", DLT_LINUX_SLL2, Payload(19, 1), {}, 0x10000 + 276},
      {"raw frame that is not ip", DLT_RAW, Payload(30, 0), {}, 0x10000 + 101},
      {"empty raw frame", DLT_RAW, {}, {}, 0x10000 + 101},
      {"802.11", DLT_IEEE802_11, Payload(40, 1), {}, 0x10000 + 105},
      {"user0", DLT_USER0, Payload(7, 1), {}, 0x10000 + 147},
      {"bsd loopback", DLT_NULL, Payload(24, 1), {}, 0x10000},
  };
  // Every case rewrites the same scratch file with a single one-second frame.
  for (const Case& c : cases) {
    std::string path = ScratchPath("link.pcap");
    PcapFrame frame;
    frame.seconds = 1;
    frame.data = c.frame;
    WritePcapWithLibpcap(path, c.linkType, false, {frame});
    OwnedPackets packets;
    CaptureReadReport report;
    ASSERT_EQ(LoadCaptureFile(path, packets.list, &report), PS_SUCCESS) << c.what;
    ASSERT_EQ(packets.list.size(), 1u) << c.what;
    EXPECT_EQ(FrameOf(packets.list[0]), c.expected.empty() ? c.frame : c.expected) << c.what;
    EXPECT_EQ(packets.list[0]->Header.MediumType, c.medium) << c.what;
    // No case stops the read early; short or unconvertible frames are still kept as whole packets.
    EXPECT_FALSE(report.stoppedEarly) << c.what;
  }
}

TEST(PcapFile, EachInterfaceBecomesOneNamedAdapter) {
  std::string pcapng = ScratchPath("interfaces.pcapng");
  // Interface 0 has a name and a description, interface 1 only a name, and interface 2 neither.
  // The fourth packet goes back to interface 1.
  WriteBytes(pcapng, BuildPcapng(DLT_EN10MB, {{"eth0", "Intel Ethernet"}, {"lo", ""}, {"", ""}},
                                 {{0, Payload(60, 1)}, {1, Payload(61, 2)}, {2, Payload(62, 3)}, {1, Payload(63, 4)}}));
  OwnedPackets packets;
  ASSERT_EQ(LoadCaptureFile(pcapng, packets.list), PS_SUCCESS);
  ASSERT_EQ(packets.list.size(), 4u);
  EXPECT_EQ(packets.list[0]->Adapter->Description, "Intel Ethernet");
  EXPECT_EQ(packets.list[0]->Adapter->DeviceName, "eth0");
  // Without a description, the name becomes the description. Without either, the description is
  // the file name followed by interface and its index.
  EXPECT_EQ(packets.list[1]->Adapter->Description, "lo");
  EXPECT_EQ(packets.list[2]->Adapter->Description, "interfaces.pcapng interface 2");
  // Packets on the same interface share one adapter object, so pointer equality is the test.
  EXPECT_EQ(packets.list[3]->Adapter, packets.list[1]->Adapter);
  EXPECT_EQ(FrameOf(packets.list[3]), Payload(63, 4));

  std::string pcap = ScratchPath("plain.pcap");
  WritePcapWithLibpcap(pcap, DLT_EN10MB, false, MixedFrames());
  OwnedPackets plain;
  ASSERT_EQ(LoadCaptureFile(pcap, plain.list), PS_SUCCESS);
  // A plain pcap has a single interface 0, so every packet points to the same adapter, named after
  // the file.
  EXPECT_EQ(plain.list.front()->Adapter->Description, "plain.pcap interface 0");
  EXPECT_EQ(plain.list.back()->Adapter, plain.list.front()->Adapter);
}

// Each file's name points to a different format than its content, so only the magic bytes can give
// the right kind.
TEST(PcapFile, TheKindIsToldByMagicNotByName) {
  std::string pcapNamedZvd = ScratchPath("really-pcap.zvd");
  WritePcapWithLibpcap(pcapNamedZvd, DLT_EN10MB, false, MixedFrames());
  EXPECT_EQ(DetectCaptureFileKind(pcapNamedZvd), CaptureFileKind::Pcap);

  OwnedPackets source;
  source.list.push_back(MakePacket(nullptr, Payload(60, 1), 1));
  std::string zvdNamedPcap = ScratchPath("really-zvd.pcap.bak");
  ASSERT_EQ(SaveCaptureData(zvdNamedPcap, source.list), PS_SUCCESS);
  EXPECT_EQ(DetectCaptureFileKind(zvdNamedPcap), CaptureFileKind::DataFile);

  std::string pcapng = ScratchPath("file.bin");
  WriteBytes(pcapng, BuildPcapng(DLT_EN10MB, {{"eth0", ""}}, {{0, Payload(60, 1)}}));
  EXPECT_EQ(DetectCaptureFileKind(pcapng), CaptureFileKind::Pcapng);

  std::string text = ScratchPath("notes.pcap");
  WriteText(text, "just some text, not a capture\n");
  std::string empty = ScratchPath("empty.pcap");
  WriteText(empty, "");
  struct Case {
    std::string path;
    int status;
    size_t packets;
  };
  // Files that are text or empty fail with PS_FAILURE, and a file that does not exist gives
  // PS_CANNOT_OPEN_DATA_FILE. In each failed case the list stays empty.
  const Case cases[] = {{pcapNamedZvd, PS_SUCCESS, MixedFrames().size()}, {zvdNamedPcap, PS_SUCCESS, 1},
                        {pcapng, PS_SUCCESS, 1}, {text, PS_FAILURE, 0}, {empty, PS_FAILURE, 0},
                        {ScratchPath("absent.pcap"), PS_CANNOT_OPEN_DATA_FILE, 0}};
  for (const Case& c : cases) {
    OwnedPackets packets;
    EXPECT_EQ(LoadCaptureFile(c.path, packets.list), c.status) << c.path;
    EXPECT_EQ(packets.list.size(), c.packets) << c.path;
  }
}

TEST(PcapFile, ACutPcapKeepsTheFramesBeforeTheCut) {
  std::string path = ScratchPath("cut.pcap");
  std::vector<PcapFrame> frames = MixedFrames();
  WritePcapWithLibpcap(path, DLT_EN10MB, false, frames);
  Bytes bytes = ReadBytes(path);
  // A 24-byte file header, then a 16-byte record header before each frame: 24 + 16 + 60 + 16 +
  // 1514 = 1630 bytes hold the first two records. The second record stores its captured 1514
  // bytes, not its wire length of 4000.
  size_t firstTwo = 24 + 16 + 60 + 16 + 1514;
  // The cut keeps the third record's 16-byte header and 7 of its 14 bytes, so that record is
  // incomplete.
  WriteBytes(path, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(firstTwo + 16 + 7)));
  OwnedPackets packets;
  CaptureReadReport report;
  ASSERT_EQ(LoadCaptureFile(path, packets.list, &report), PS_SUCCESS);
  EXPECT_EQ(packets.list.size(), 2u);
  // A cut file still loads with PS_SUCCESS. The report flags the early stop and gives a reason.
  EXPECT_TRUE(report.stoppedEarly);
  EXPECT_FALSE(report.stopReason.empty());
}

TEST(PcapFile, WritingLeavesOutConnectionPacketsAndOverlongFrames) {
  OwnedPackets packets;
  // Media 802.3 and WAN are written as Ethernet. The TCP and UDP connection media have no link
  // type and are skipped.
  const DWORD media[] = {ZV_MEDIUM_802_3, ZV_MEDIUM_WAN, ZV_MEDIUM_CONNECTION_TCP, ZV_MEDIUM_CONNECTION_UDP};
  for (DWORD medium : media) {
    packets.list.push_back(MakePacket(nullptr, Payload(60, static_cast<uint8_t>(medium)), 1, medium));
  }
  // 262145 bytes is one byte over 262144, and this frame is counted as too long, not written.
  packets.list.push_back(MakePacket(nullptr, Payload(262145, 1), 1));
  std::string path = ScratchPath("written.pcap");
  PcapWriteReport report;
  ASSERT_EQ(SavePcapFile(path, packets.list, &report), PS_SUCCESS);
  EXPECT_EQ(report.written, 2u);
  EXPECT_EQ(report.skippedNoLinkType, 2u);
  EXPECT_EQ(report.skippedTooLong, 1u);
  std::vector<PcapFrame> reread = ReadPcapWithLibpcap(path, false);
  ASSERT_EQ(reread.size(), 2u);
  EXPECT_EQ(reread[0].data, Payload(60, ZV_MEDIUM_802_3));
  EXPECT_EQ(reread[1].data, Payload(60, ZV_MEDIUM_WAN));

  std::string empty = ScratchPath("empty-list.pcap");
  // An empty list still produces a file header that libpcap opens.
  ASSERT_EQ(SavePcapFile(empty, {}), PS_SUCCESS);
  EXPECT_TRUE(ReadPcapWithLibpcap(empty, false).empty()) << "a valid pcap file with no frames";
  // A path inside a missing directory gives PS_CANNOT_CREATE_FILE.
  EXPECT_EQ(SavePcapFile(ScratchPath("no/dir/x.pcap"), packets.list), PS_CANNOT_CREATE_FILE);
}

// The file header takes the first packet's link type; a packet of a second link type
// refuses the whole file, naming both, and leaves an existing file as it was.
TEST(PcapFile, WritesTheLinkTypeOfItsFramesAndRefusesASecondOne) {
  struct Case {
    const char* what;
    std::vector<DWORD> media;
    int fileLinkType;  // DLT_ value read back; -1: refused
    const char* names;
  };
  // USER0 packets keep USER0, connection IP packets are written as DLT_IPV4, and the raw medium
  // becomes DLT_RAW. WAN counts as EN10MB, so pairing it with IPV4 is refused just like Ethernet
  // with USER0.
  const Case cases[] = {
      {"user0", {0x10000 + 147, 0x10000 + 147}, DLT_USER0, ""},
      {"raw ipv4 and connection ip packets", {ZV_MEDIUM_CONNECTION_IP}, DLT_IPV4, ""},
      {"raw ip after its medium", {0x10000 + 101}, DLT_RAW, ""},
      {"ethernet then user0", {ZV_MEDIUM_802_3, 0x10000 + 147}, -1, "(EN10MB and USER0)"},
      {"ethernet then raw ipv4", {ZV_MEDIUM_WAN, ZV_MEDIUM_CONNECTION_IP}, -1, "(EN10MB and IPV4)"},
  };
  for (const Case& c : cases) {
    OwnedPackets packets;
    for (DWORD medium : c.media) packets.list.push_back(MakePacket(nullptr, Payload(30, 5), 1, medium));
    const std::string path = ScratchPath("one-link-type.pcap");
    // The three bytes already in the file show whether a refused save left it untouched; a
    // successful save replaces them.
    WriteBytes(path, {1, 2, 3});
    PcapWriteReport report;
    const int status = SavePcapFile(path, packets.list, &report);
    if (c.fileLinkType < 0) {
      EXPECT_NE(status, PS_SUCCESS) << c.what;
      EXPECT_TRUE(report.mixedLinkTypes) << c.what;
      // The message names both link types in parentheses, first the file's and then the one that
      // clashed.
      EXPECT_NE(MixedLinkTypesMessage("x.pcap", report).find(c.names), std::string::npos)
          << c.what << ": " << MixedLinkTypesMessage("x.pcap", report);
      EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3})) << c.what;
      continue;
    }
    ASSERT_EQ(status, PS_SUCCESS) << c.what;
    int linkType = 0;
    EXPECT_EQ(ReadPcapWithLibpcap(path, false, &linkType).size(), c.media.size()) << c.what;
    EXPECT_EQ(linkType, c.fileLinkType) << c.what;
    OwnedPackets loaded;
    ASSERT_EQ(LoadCaptureFile(path, loaded.list), PS_SUCCESS) << c.what;
    // Loading the written file gives back the first packet's medium, so the link type survives the
    // round trip in both directions.
    EXPECT_EQ(loaded.list[0]->Header.MediumType, c.media[0]) << c.what;
  }
}

TEST(PcapFile, SavingChoosesTheFormatByTheNameEnding) {
  OwnedPackets packets;
  packets.list.push_back(MakePacket(nullptr, Payload(60, 1), zv::platform::FileTimeFromUnix(1700000000, 0)));
  packets.list.push_back(MakePacket(nullptr, Payload(40, 2), 1, ZV_MEDIUM_CONNECTION_TCP));
  struct Case {
    const char* name;
    CaptureFileKind kind;
    size_t packets;
  };
  // The ending is matched without regard to case, and .cap counts as pcap. Only the .zvd data file
  // keeps the TCP connection packet, so it loads 2 packets where the others load 1.
  const Case cases[] = {{"saved.pcap", CaptureFileKind::Pcap, 1},     {"SAVED.PCAP", CaptureFileKind::Pcap, 1},
                        {"saved.cap", CaptureFileKind::Pcap, 1},      {"saved.zvd", CaptureFileKind::DataFile, 2},
                        {"saved.pcapng", CaptureFileKind::Pcapng, 1}, {"Saved.PcapNG", CaptureFileKind::Pcapng, 1}};
  for (const Case& c : cases) {
    std::string path = ScratchPath(c.name);
    PcapWriteReport report;
    ASSERT_EQ(SaveCaptureFile(path, packets.list, &report), PS_SUCCESS) << c.name;
    EXPECT_EQ(DetectCaptureFileKind(path), c.kind) << c.name;
    // The pcap and pcapng writers both skip the connection packet and count it; the data-file
    // writer skips nothing.
    EXPECT_EQ(report.skippedNoLinkType, c.kind == CaptureFileKind::DataFile ? 0u : 1u) << c.name;
    OwnedPackets loaded;
    ASSERT_EQ(LoadCaptureFile(path, loaded.list), PS_SUCCESS) << c.name;
    EXPECT_EQ(loaded.list.size(), c.packets) << c.name;
  }
}

}  // namespace
}  // namespace zv::test

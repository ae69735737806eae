// Text and CSV export: the exact text of a packet's block and line, packets without a
// summary written as "Unknown", numbering from 0, CSV quoting, empty lists, and failed writes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/export/packet_export.h"
#include "engine/startup/engine_startup.h"
#include "platform/time_utils.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// The export shows milliseconds, so the nanoseconds appear as .123; adding 10000000 moves the time
// by one second, as packet 2's CSV time 22:13:21.123 shows.
const uint64_t kTime = zv::platform::FileTimeFromUnix(1700000000, 123456789);  // 2023-11-14 22:13:20.123 UTC

class PacketExport : public testing::Test {
 protected:
  // Initialisation and loading the summary decoder happen once for the suite; every test shares
  // that decoder.
  static void SetUpTestSuite() {
    ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    PsLoadProtocolAnalyst(ZV_SUMMARY_DECODER_PATH);
  }

  // Packets 0 and 2 summarise; packet 1 has the type the test decoder cannot summarise.
  void SetUp() override {
    // The first two arguments become the last byte of the destination and source addresses. With a
    // 14-byte Ethernet header, payloads of 4 and 20 bytes give the lengths 18 and 34 seen in the
    // exports. Type 0xDEAD is the one the decoder does not summarise.
    packets_.list = {MakePacket(nullptr, EthernetFrame(1, 2, 0x0800, 4), kTime),
                     MakePacket(nullptr, EthernetFrame(3, 4, 0xDEAD, 4), kTime),
                     MakePacket(nullptr, EthernetFrame(5, 6, 0x0806, 20), kTime + 10000000)};
  }

  // Rebuilt by SetUp before each test, so a packet one test adds does not reach another.
  OwnedPackets packets_;
};

// Packet 0's complete block: header line, five summary fields, the decoder's field tree, a blank
// line and the hex dump, whose payload bytes are 00 01 02 03.
constexpr char kFirstBlock[] =
    "========================= Packet 0 =========================\r\n"
    "Source Address     : 02:00:00:00:00:02\r\n"
    "Destination Address: 02:00:00:00:00:01\r\n"
    "Protocol           : ETHERNET\r\n"
    "Summary            : Type 0x0800 \"test\"\r\n"
    "Length             : 18\r\n"
    "Test Ethernet\r\n"
    "   02:00:00:00:00:01\r\n"
    "   02:00:00:00:00:02\r\n"
    "   Type = 0x0800\r\n"
    "      Kind = test\r\n"
    "\r\n"
    "0000: 02 00 00 00 00 01 02 00 00 00 00 02 08 00 00 01     ................\r\n"
    "0010: 02 03                                               ..\r\n";

// Every packet is in the export: one the decoders cannot summarise (packet 1, and a runt
// the decoder refuses) says "Unknown" and still has its length and hex dump.
TEST_F(PacketExport, TextHasEveryPacketThoseWithoutSummaryAsUnknown) {
  // Ten bytes are shorter than an Ethernet header, so this packet gets no summary.
  packets_.list.push_back(MakePacket(nullptr, Bytes(10, 0xAB), kTime));
  std::string path = ScratchPath("packets.txt");
  ASSERT_EQ(ExportPacketsText(path, packets_.list), PS_SUCCESS);
  std::string text = ReadText(path);
  // Only the start of the file is compared; packets 1 and 2 are just checked for their header
  // lines.
  EXPECT_EQ(text.substr(0, sizeof kFirstBlock - 1), kFirstBlock);
  for (const char* number : {"1", "2", "3"}) {
    EXPECT_NE(text.find(std::string("========================= Packet ") + number + " =========================\r\n"),
              std::string::npos)
        << number;
  }
  // The runt was appended last, so its block runs to the end of the file and can be compared
  // exactly.
  const std::string runt = text.substr(text.find("========================= Packet 3 "));
  EXPECT_EQ(runt,
            "========================= Packet 3 =========================\r\n"
            "Source Address     : Unknown\r\n"
            "Destination Address: Unknown\r\n"
            "Protocol           : Unknown\r\n"
            "Summary            : Unknown\r\n"
            "Length             : 10\r\n"
            "\r\n"
            "0000: AB AB AB AB AB AB AB AB AB AB " + std::string(22, ' ') + "..........\r\n");
}

// Text fields are quoted with inner quotes doubled, so "test" becomes ""test"", while the number
// and length stay bare. Numbering starts at 0, and the unsummarised packet still gives its real
// length of 18.
TEST_F(PacketExport, CsvHasOneQuotedLinePerPacket) {
  std::string path = ScratchPath("packets.csv");
  ASSERT_EQ(ExportPacketsCsv(path, packets_.list), PS_SUCCESS);
  EXPECT_EQ(ReadText(path),
            "No,Source Address,Destination Address,Length,Summary,Protocol,Time\r\n"
            "0,\"02:00:00:00:00:02\",\"02:00:00:00:00:01\",18,\"Type 0x0800 \"\"test\"\"\",\"ETHERNET\","
            "\"2023-11-14 22:13:20.123\"\r\n"
            "1,\"Unknown\",\"Unknown\",18,\"Unknown\",\"Unknown\",\"2023-11-14 22:13:20.123\"\r\n"
            "2,\"02:00:00:00:00:06\",\"02:00:00:00:00:05\",34,\"Type 0x0806 \"\"test\"\"\",\"ETHERNET\","
            "\"2023-11-14 22:13:21.123\"\r\n");
}

TEST_F(PacketExport, EmptyListsGiveTheCsvHeaderAloneAndAnEmptyText) {
  std::string csv = ScratchPath("empty.csv");
  std::string text = ScratchPath("empty.txt");
  ASSERT_EQ(ExportPacketsCsv(csv, {}), PS_SUCCESS);
  ASSERT_EQ(ExportPacketsText(text, {}), PS_SUCCESS);
  EXPECT_EQ(ReadText(csv), "No,Source Address,Destination Address,Length,Summary,Protocol,Time\r\n");
  // Even with no packets the text export must create the file, left empty.
  EXPECT_TRUE(FileExists(text));
  EXPECT_EQ(ReadText(text), "");
}

TEST_F(PacketExport, FailuresAreReportedAndLeaveThePreviousFile) {
  // A missing directory makes both exports fail.
  EXPECT_EQ(ExportPacketsCsv(ScratchPath("no/dir/x.csv"), packets_.list), PS_FAILURE);
  EXPECT_EQ(ExportPacketsText(ScratchPath("no/dir/x.txt"), packets_.list), PS_FAILURE);

  std::string path = ScratchPath("previous.txt");
  WriteText(path, "previous export");
  OwnedPackets many;
  // 3000 frames of over 1000 bytes are far more than the 256 KiB limit, so both writes must fail
  // partway.
  for (int i = 0; i < 3000; ++i) many.list.push_back(MakePacket(nullptr, EthernetFrame(1, 2, 0x0800, 1000), kTime));
  {
    // The limit applies only inside this block, so the file can still be read afterwards.
    FileSizeLimit limit(256 * 1024);
    EXPECT_EQ(ExportPacketsText(path, many.list), PS_FAILURE);
    EXPECT_EQ(ExportPacketsCsv(path, many.list), PS_FAILURE);
  }
  // Both failed exports must leave the earlier file's contents in place.
  EXPECT_EQ(ReadText(path), "previous export");
}

}  // namespace
}  // namespace zv::test

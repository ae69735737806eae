// zvcli on real capture files: the decode output against a checked-in expected text, the
// list and export outputs, conversions checked with libpcap, and the exit codes.
#include <gtest/gtest.h>

#include <pcap/dlt.h>

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "engine/files/capture_data_file.h"
#include "engine/files/capture_file_reader.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

std::string DataFile(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Regenerate after a deliberate change of the decoders' texts (and check the difference):
//   build-test/bin/zvcli decode tests/data/link_layer_sample.pcap > tests/data/link_layer_sample.decode.txt
TEST(ZvcliFiles, DecodePrintsTheExpectedTextExportBlocks) {
  ASSERT_TRUE(FileExists(DataFile("link_layer_sample.decode.txt")));
  ZvcliResult result = RunZvcli({"decode", DataFile("link_layer_sample.pcap")});
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(result.out, ReadText(DataFile("link_layer_sample.decode.txt")));
  EXPECT_EQ(result.out.find("Packet 2 "), std::string::npos) << "the runt cannot be summarised";
}

TEST(ZvcliFiles, DecodeOfOnePacketAndExportMatchTheFullDecode) {
  std::string all = RunZvcli({"decode", DataFile("link_layer_sample.pcap")}).out;
  ZvcliResult one = RunZvcli({"decode", DataFile("link_layer_sample.pcap"), "-p", "3"});
  EXPECT_EQ(one.exitCode, kExitOk) << one.err;
  size_t start = all.find("========================= Packet 3 ");
  size_t end = all.find("========================= Packet 4 ");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(one.out, all.substr(start, end - start));

  std::string exported = ScratchPath("export.txt");
  ZvcliResult exportResult = RunZvcli({"export", DataFile("link_layer_sample.pcap"), "--text", exported});
  EXPECT_EQ(exportResult.exitCode, kExitOk) << exportResult.err;
  EXPECT_EQ(ReadText(exported), all) << "the frames hold no control characters, so both are the same text";
}

TEST(ZvcliFiles, ListShowsEveryPacketWithIdsFromOne) {
  ZvcliResult table = RunZvcli({"list", DataFile("link_layer_sample.pcap")});
  EXPECT_EQ(table.exitCode, kExitOk) << table.err;
  ASSERT_EQ(CountLines(table.out), 7u) << "a header and six packets, the runt included";
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')).find("ID"), 5u);
  EXPECT_NE(table.out.find("\n      3  Unknown"), std::string::npos) << "a packet without summary, as in the packet list";
  EXPECT_NE(table.out.find("2023-11-14 22:13:25.123  link_layer_sample.pcap interface 0\n"), std::string::npos);

  ZvcliResult csv = RunZvcli({"list", DataFile("link_layer_sample.pcap"), "--csv"});
  EXPECT_EQ(csv.exitCode, kExitOk) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "ID,Source Address,Destination Address,Length,Summary,Protocol,Time,Adapter Name\r\n");
  EXPECT_NE(csv.out.find("\r\n3,\"Unknown\",\"Unknown\",10,\"Unknown\",\"Unknown\",\"2023-11-14 22:13:22.000\","
                         "\"link_layer_sample.pcap interface 0\"\r\n"),
            std::string::npos);
}

TEST(ZvcliFiles, CookedCapturesConvertToEthernetFramesKeepingTimestamps) {
  struct Case {
    const char* file;
    Bytes source;
  };
  const Case cases[] = {{"cooked_sll.pcap", {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}},
                        {"cooked_sll2.pcap", {0x02, 0x66, 0x77, 0x88, 0x99, 0xAA}}};
  for (const Case& c : cases) {
    std::vector<PcapFrame> cooked = ReadPcapWithLibpcap(DataFile(c.file), false);
    std::string dataFile = ScratchPath("cooked.zvd");
    std::string pcap = ScratchPath("cooked.pcap");
    ASSERT_EQ(RunZvcli({"convert", DataFile(c.file), dataFile}).exitCode, kExitOk);
    ZvcliResult back = RunZvcli({"convert", dataFile, pcap});
    ASSERT_EQ(back.exitCode, kExitOk) << back.err;
    int linkType = 0;
    std::vector<PcapFrame> ethernet = ReadPcapWithLibpcap(pcap, false, &linkType);
    EXPECT_EQ(linkType, DLT_EN10MB);
    ASSERT_EQ(ethernet.size(), cooked.size()) << c.file;
    size_t header = std::string(c.file) == "cooked_sll.pcap" ? 16 : 20;
    const Bytes& frame = ethernet[0].data;
    ASSERT_GE(frame.size(), 14u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), Bytes(6, 0)) << c.file;
    EXPECT_EQ(Bytes(frame.begin() + 6, frame.begin() + 12), c.source) << c.file;
    EXPECT_EQ(frame[12], 0x08);
    EXPECT_EQ(frame[13], 0x00);
    EXPECT_EQ(Bytes(frame.begin() + 14, frame.end()), Bytes(cooked[0].data.begin() + static_cast<long>(header), cooked[0].data.end()));
    for (size_t i = 0; i < cooked.size(); ++i) {
      EXPECT_EQ(ethernet[i].seconds, cooked[i].seconds);
      EXPECT_EQ(ethernet[i].fraction, cooked[i].fraction);
    }
  }
}

TEST(ZvcliFiles, ExitCodesTellFailuresApart) {
  std::string notCapture = ScratchPath("notes.txt");
  WriteText(notCapture, "not a capture file\n");
  DataFileLayout future;
  future.revision = 6;
  future.records = {Record(0, Bytes(60, 1), 1)};
  future.adapters = {{"adapter", "eth9"}};
  std::string futureFile = ScratchPath("future.zvd");
  WriteBytes(futureFile, BuildDataFile(future));
  std::string sample = DataFile("link_layer_sample.pcap");
  std::string unwritable = ScratchPath("no/such/dir/out");

  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"list", ScratchPath("absent.pcap")}, kExitMissingFile, "no such file"},
      {{"decode", ScratchPath("absent.zvd")}, kExitMissingFile, "no such file"},
      {{"convert", ScratchPath("absent.zvd"), ScratchPath("x.pcap")}, kExitMissingFile, "no such file"},
      {{"list", notCapture}, kExitBadFile, "not a capture data, pcap or pcapng file"},
      {{"export", futureFile, "--csv", ScratchPath("x.csv")}, kExitBadFile, "version or revision"},
      {{"list", ScratchDirectory()}, kExitBadFile, "cannot read"},
      {{"export", sample, "--text", unwritable + ".txt"}, kExitWriteFailed, "cannot create"},
      {{"export", sample, "--csv", unwritable + ".csv"}, kExitWriteFailed, "cannot create"},
      {{"convert", sample, unwritable + ".zvd"}, kExitWriteFailed, "cannot create"},
      {{"convert", sample, unwritable + ".pcap"}, kExitWriteFailed, "cannot create"},
      {{"decode", sample, "-p", "99"}, kExitFailure, "there is no packet 99"},
      {{"decode", sample, "-p", "2"}, kExitFailure, "packet 2 cannot be decoded"},
      {{"decode", sample, "-p"}, kExitUsage, "usage"},
      {{"list"}, kExitUsage, "usage"},
      {{"export", sample, "--csv"}, kExitUsage, "usage"},
      {{"export", sample, "--csv", "a", "--text", "b"}, kExitUsage, "usage"},
      {{"convert", sample}, kExitUsage, "usage"},
      {{"convert", sample, ScratchPath("ok.zvd")}, kExitOk, ""},
  };
  for (const Case& c : cases) {
    ZvcliResult result = RunZvcli(c.arguments);
    std::string command = c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
    EXPECT_EQ(result.exitCode, c.exitCode) << command << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << command << ": " << result.err;
    EXPECT_LE(CountLines(result.err), 1u) << "one clear line: " << result.err;
  }
  EXPECT_FALSE(FileExists(unwritable + ".zvd"));
}

TEST(ZvcliFiles, ADamagedInputIsReportedAfterTheReadablePackets) {
  Bytes bytes = ReadBytes(DataFile("link_layer_sample.pcap"));
  std::string cut = ScratchPath("cut.pcap");
  WriteBytes(cut, Bytes(bytes.begin(), bytes.end() - 5));
  ZvcliResult result = RunZvcli({"list", cut, "--csv"});
  EXPECT_EQ(result.exitCode, kExitBadFile);
  EXPECT_EQ(CountLines(result.out), 6u) << "header and the five whole packets";
  EXPECT_NE(result.err.find("reading stopped early"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zv::test

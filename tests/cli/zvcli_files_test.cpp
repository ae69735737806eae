// zvcli on real capture files: the decode output against a checked-in expected text, the
// list and export outputs, conversions checked with libpcap, and the exit codes.
#include <gtest/gtest.h>

#include <pcap/dlt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "engine/files/capture_data_file.h"
#include "engine/files/capture_file_reader.h"
#include "tests/cli/crosscheck.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

std::string DataFile(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

// Counts LF characters, so a last line without an LF is not counted.
size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// The cells of one CSV line, quotes removed ("" inside quotes is one quote).
std::vector<std::string> CsvCells(const std::string& line) {
  // Starts with one empty cell: an empty line gives one empty cell, and each unquoted comma opens
  // the next.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // A doubled quote inside quotes adds one quote and skips the second, so "a""b" yields a"b; any
    // other quote only switches quoting and is dropped.
    if (line[i] == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') cells.back() += line[++i];
    else if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ',' && !quoted) cells.emplace_back();
    else cells.back() += line[i];
  }
  return cells;
}

// The captured frame lengths tshark reads from a file, in its frame numbering; empty without tshark.
std::vector<std::string> TsharkFrameLengths(const std::string& path) {
  std::vector<std::string> lengths;
  // Without tshark the list is empty, which the callers take as "not compared".
  if (!crosscheck::TsharkInstalled()) return lengths;
  for (const crosscheck::TsharkPacket& packet : crosscheck::ReadTsharkFields(path, {"frame.cap_len"})) {
    auto length = packet.find("frame.cap_len");
    // A frame without the field keeps its slot with an empty string, so positions stay aligned
    // with frame numbers; only the first value is used.
    lengths.push_back(length != packet.end() && !length->second.empty() ? length->second.front() : "");
  }
  return lengths;
}

// Regenerate after a deliberate change of the decoders' texts (and check the difference):
//   build-test/bin/zvcli decode tests/data/link_layer_sample.pcap > tests/data/link_layer_sample.decode.txt
TEST(ZvcliFiles, DecodePrintsTheExpectedTextExportBlocks) {
  ASSERT_TRUE(FileExists(DataFile("link_layer_sample.decode.txt")));
  ZvcliResult result = RunZvcli({"decode", DataFile("link_layer_sample.pcap")});
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  // The whole output must match the stored text byte for byte, so any change in a decoder's
  // wording fails here.
  EXPECT_EQ(result.out, ReadText(DataFile("link_layer_sample.decode.txt")));
  EXPECT_EQ(result.out.find('\r'), std::string::npos) << "standard output ends its lines in LF";
  // Packet 3 is the runt: it still gets its own block, with an Unknown source.
  EXPECT_NE(result.out.find("========================= Packet 3 =========================\n"
                            "Source Address     : Unknown\n"),
            std::string::npos)
      << "the runt is a packet too";
}

// The same packet under the same number in list, decode -p, stats and tshark; the text
// export keeps its own numbering from 0 and its CR LF line ends.
TEST(ZvcliFiles, EveryFrameHasOneNumberInListDecodeAndTshark) {
  const std::string sample = DataFile("link_layer_sample.pcap");
  // The full decode, cut into blocks below and compared with each single-packet decode.
  std::string all = RunZvcli({"decode", sample}).out;
  std::vector<std::string> lengths;  // "Length" of list ID 1, 2, ...
  std::string csv = RunZvcli({"list", sample, "--csv"}).out;
  // Walks the rows after the header; each row ends in LF, so after the last one at equals
  // csv.size() and the loop ends.
  for (size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) {
    std::vector<std::string> cells = CsvCells(csv.substr(at, csv.find('\n', at) - at));
    ASSERT_GE(cells.size(), 4u);
    // The ID column must count 1, 2, 3 in row order.
    EXPECT_EQ(cells[0], std::to_string(lengths.size() + 1));
    // Cell 3 is the Length column, as in the header ID, Source Address, Destination Address,
    // Length.
    lengths.push_back(cells[3]);
  }
  ASSERT_EQ(lengths.size(), 6u);
  for (size_t number = 1; number <= lengths.size(); ++number) {
    ZvcliResult one = RunZvcli({"decode", sample, "-p", std::to_string(number)});
    EXPECT_EQ(one.exitCode, kExitOk) << number << one.err;
    const std::string header = "========================= Packet " + std::to_string(number) + " ";
    // rfind(header, 0) == 0 means the output starts with the header.
    EXPECT_EQ(one.out.rfind(header, 0), 0u) << one.out;
    EXPECT_NE(one.out.find("Length             : " + lengths[number - 1] + "\n"), std::string::npos) << one.out;
    size_t start = all.find(header);
    // For the last packet the next header is absent, so end is npos and substr takes the rest of
    // the text.
    size_t end = all.find("========================= Packet " + std::to_string(number + 1) + " ");
    // decode -p N prints exactly packet N's block from the full decode.
    EXPECT_EQ(one.out, all.substr(start, end - start));
  }
  std::vector<std::string> tshark = TsharkFrameLengths(sample);
  // tshark must give the same captured lengths in the same order, which shows the frames are
  // numbered alike.
  if (!tshark.empty()) EXPECT_EQ(tshark, lengths) << "tshark numbers the same frames the same way";
  else std::printf("tshark is not installed: the numbering is not compared with it\n");

  std::string exported = ScratchPath("export.txt");
  ZvcliResult exportResult = RunZvcli({"export", sample, "--text", exported});
  EXPECT_EQ(exportResult.exitCode, kExitOk) << exportResult.err;
  const std::string text = ReadText(exported);
  // The text export starts at Packet 0 and ends its lines in CR LF, unlike standard output.
  EXPECT_EQ(text.rfind("========================= Packet 0 =========================\r\n", 0), 0u);
  EXPECT_NE(text.find("========================= Packet 5 "), std::string::npos) << "six blocks, from 0";
}

TEST(ZvcliFiles, ListShowsEveryPacketWithIdsFromOne) {
  ZvcliResult table = RunZvcli({"list", DataFile("link_layer_sample.pcap")});
  EXPECT_EQ(table.exitCode, kExitOk) << table.err;
  // Seven LF-ended lines: the header and six packets.
  ASSERT_EQ(CountLines(table.out), 7u) << "a header and six packets, the runt included";
  // IDs are right-aligned in seven columns ("      3" is six spaces and a digit), so the
  // two-letter heading starts at index 5.
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')).find("ID"), 5u);
  EXPECT_NE(table.out.find("\n      3  Unknown"), std::string::npos) << "a packet without summary, as in the packet list";
  EXPECT_NE(table.out.find("2023-11-14 22:13:25.123  link_layer_sample.pcap interface 0\n"), std::string::npos);

  ZvcliResult csv = RunZvcli({"list", DataFile("link_layer_sample.pcap"), "--csv"});
  EXPECT_EQ(csv.exitCode, kExitOk) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "ID,Source Address,Destination Address,Length,Summary,Protocol,Time,Adapter Name\n");
  // In CSV, text cells are quoted and the ID and length are not; the runt, packet 3, is 10 bytes
  // long.
  EXPECT_NE(csv.out.find("\n3,\"Unknown\",\"Unknown\",10,\"Unknown\",\"Unknown\",\"2023-11-14 22:13:22.000\","
                         "\"link_layer_sample.pcap interface 0\"\n"),
            std::string::npos);
  EXPECT_EQ(csv.out.find('\r'), std::string::npos) << "standard output ends its lines in LF";
}

TEST(ZvcliFiles, ListMarksShowWhichPacketsAreMalformed) {
  ZvcliResult csv = RunZvcli({"list", DataFile("link_layer_sample.pcap"), "--csv", "--marks"});
  EXPECT_EQ(csv.exitCode, kExitOk) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "ID,Source Address,Destination Address,Length,Summary,Protocol,Time,Adapter Name,Mark\n");
  // Searched without the ID at the row start; the runt's row ends in the Malformed mark.
  EXPECT_NE(csv.out.find(",10,\"Unknown\",\"Unknown\",\"2023-11-14 22:13:22.000\","
                         "\"link_layer_sample.pcap interface 0\",\"Malformed\"\n"),
            std::string::npos)
      << "the runt, refused by the Ethernet decoder";
  EXPECT_NE(csv.out.find("\n2,\"52:54:00:12:34:56\""), std::string::npos);
  // A frame decoded in full has an empty, quoted mark.
  EXPECT_NE(csv.out.find("\"link_layer_sample.pcap interface 0\",\"\"\n"), std::string::npos) << "whole frames";

  ZvcliResult table = RunZvcli({"list", DataFile("link_layer_sample.pcap"), "--marks"});
  EXPECT_EQ(table.exitCode, kExitOk) << table.err;
  std::string header = table.out.substr(0, table.out.find('\n'));
  // In the table, Mark is the last heading.
  EXPECT_EQ(header.substr(header.size() - 4), "Mark");
  EXPECT_NE(table.out.find("link_layer_sample.pcap interface 0  Malformed\n"), std::string::npos);
}

TEST(ZvcliFiles, CookedCapturesConvertToEthernetFramesKeepingTimestamps) {
  struct Case {
    const char* file;
    Bytes source;
  };
  // The address each capture's cooked header carries, expected back as the Ethernet source.
  const Case cases[] = {{"cooked_sll.pcap", {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}},
                        {"cooked_sll2.pcap", {0x02, 0x66, 0x77, 0x88, 0x99, 0xAA}}};
  for (const Case& c : cases) {
    std::vector<PcapFrame> cooked = ReadPcapWithLibpcap(DataFile(c.file), false);
    std::string dataFile = ScratchPath("cooked.zvd");
    std::string pcap = ScratchPath("cooked.pcap");
    // Two conversions: the cooked pcap into a .zvd data file, then that file back to pcap.
    ASSERT_EQ(RunZvcli({"convert", DataFile(c.file), dataFile}).exitCode, kExitOk);
    ZvcliResult back = RunZvcli({"convert", dataFile, pcap});
    ASSERT_EQ(back.exitCode, kExitOk) << back.err;
    int linkType = 0;
    // The third argument receives the link type of the written file.
    std::vector<PcapFrame> ethernet = ReadPcapWithLibpcap(pcap, false, &linkType);
    EXPECT_EQ(linkType, DLT_EN10MB);
    ASSERT_EQ(ethernet.size(), cooked.size()) << c.file;
    // The cooked header is 16 bytes in the first format and 20 in the second; what follows it must
    // follow the 14-byte Ethernet header.
    size_t header = std::string(c.file) == "cooked_sll.pcap" ? 16 : 20;
    const Bytes& frame = ethernet[0].data;
    ASSERT_GE(frame.size(), 14u);
    // Only the first frame is checked byte by byte: a zero destination, the cooked source,
    // EtherType 0x0800.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), Bytes(6, 0)) << c.file;
    EXPECT_EQ(Bytes(frame.begin() + 6, frame.begin() + 12), c.source) << c.file;
    EXPECT_EQ(frame[12], 0x08);
    EXPECT_EQ(frame[13], 0x00);
    EXPECT_EQ(Bytes(frame.begin() + 14, frame.end()), Bytes(cooked[0].data.begin() + static_cast<long>(header), cooked[0].data.end()));
    for (size_t i = 0; i < cooked.size(); ++i) {
      // Every frame keeps its seconds and fraction unchanged.
      EXPECT_EQ(ethernet[i].seconds, cooked[i].seconds);
      EXPECT_EQ(ethernet[i].fraction, cooked[i].fraction);
    }
  }
}

TEST(ZvcliFiles, ExitCodesTellFailuresApart) {
  std::string notCapture = ScratchPath("notes.txt");
  WriteText(notCapture, "not a capture file\n");
  // A data file of revision 6, built in memory with one 60-byte record and one adapter; reading it
  // must end with a "version or revision" message.
  DataFileLayout future;
  future.revision = 6;
  future.records = {Record(0, Bytes(60, 1), 1)};
  future.adapters = {{"adapter", "eth9"}};
  std::string futureFile = ScratchPath("future.zvd");
  WriteBytes(futureFile, BuildDataFile(future));
  std::string sample = DataFile("link_layer_sample.pcap");
  // Lies under directories that do not exist, so no output file can be created there.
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
      {{"decode", sample, "-p", "99"}, kExitFailure, "there is no packet 99: packets are numbered 1 to 6"},
      {{"decode", sample, "-p", "0"}, kExitFailure, "there is no packet 0: packets are numbered 1 to 6"},
      {{"decode", sample, "-p"}, kExitUsage, "zvcli decode: option '-p' needs a value"},
      {{"list", sample, "--cvs"}, kExitUsage, "zvcli list: unknown option '--cvs'"},
      {{"list"}, kExitUsage, "usage"},
      {{"export", sample, "--csv"}, kExitUsage, "zvcli export: option '--csv' needs a value"},
      {{"export", sample, "--csv", "a", "--text", "b"}, kExitUsage, "usage"},
      {{"convert", sample}, kExitUsage, "usage"},
      {{"convert", sample, ScratchPath("ok.zvd")}, kExitOk, ""},
  };
  for (const Case& c : cases) {
    ZvcliResult result = RunZvcli(c.arguments);
    // The command and its first argument label any failure.
    std::string command = c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : "");
    EXPECT_EQ(result.exitCode, c.exitCode) << command << ": " << result.err;
    // For the successful convert the message is empty, and find("") always returns 0, so this
    // check passes.
    EXPECT_NE(result.err.find(c.message), std::string::npos) << command << ": " << result.err;
    // In every case stderr may hold at most one line.
    EXPECT_LE(CountLines(result.err), 1u) << "one clear line: " << result.err;
  }
  EXPECT_FALSE(FileExists(unwritable + ".zvd"));
}

// A .pcapng name gets a pcapng file that tshark reads with the same frames, under the
// adapter's interface; a name of no known kind is refused before anything is written.
TEST(ZvcliFiles, ConvertWritesPcapngForAPcapngNameAndRefusesUnknownNames) {
  const std::string sample = DataFile("link_layer_sample.pcap");
  const std::string pcapng = ScratchPath("converted.pcapng");
  ZvcliResult converted = RunZvcli({"convert", sample, pcapng});
  ASSERT_EQ(converted.exitCode, kExitOk) << converted.err;
  // The written file must be detected as pcapng.
  EXPECT_EQ(DetectCaptureFileKind(pcapng), CaptureFileKind::Pcapng);
  // Listing both files gives the same rows, adapter names included.
  EXPECT_EQ(RunZvcli({"list", pcapng}).out, RunZvcli({"list", sample}).out) << "the same rows, adapter names too";
  if (crosscheck::TsharkInstalled()) {
    EXPECT_EQ(TsharkFrameLengths(pcapng), TsharkFrameLengths(sample));
    std::vector<crosscheck::TsharkPacket> read =
        crosscheck::ReadTsharkFields(pcapng, {"frame.interface_description", "frame.time_epoch"});
    ASSERT_EQ(read.size(), 6u);
    // The pcapng interface description carries the source's adapter name.
    EXPECT_EQ(read[0]["frame.interface_description"], std::vector<std::string>{"link_layer_sample.pcap interface 0"});
    std::vector<crosscheck::TsharkPacket> original = crosscheck::ReadTsharkFields(sample, {"frame.time_epoch"});
    ASSERT_EQ(original.size(), 6u);
    // Each frame's epoch time must equal tshark's reading of the original.
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i]["frame.time_epoch"], original[i]["frame.time_epoch"]);
  } else {
    std::printf("tshark is not installed: the pcapng file is checked with our own reader only\n");
  }
  // A .txt name and a name without an extension are both refused as usage errors, and no file
  // appears.
  for (const char* name : {"converted.txt", "converted"}) {
    ZvcliResult refused = RunZvcli({"convert", sample, ScratchPath(name)});
    EXPECT_EQ(refused.exitCode, kExitUsage) << name;
    EXPECT_NE(refused.err.find("unknown file type; name it .pcapng, .pcap, .cap or .zvd"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(FileExists(ScratchPath(name))) << name;
  }
}

// zvcli COMMAND --help (or -h) prints that command's usage on stdout and succeeds.
TEST(ZvcliFiles, EachCommandHasItsOwnHelp) {
  for (const char* command : {"protocols", "adapters", "capture", "list", "decode", "export", "stats", "convert",
                              "profile"}) {
    for (const char* ask : {"--help", "-h"}) {
      ZvcliResult result = RunZvcli({command, ask});
      EXPECT_EQ(result.exitCode, kExitOk) << command << ask << result.err;
      // The output must begin with the usage line, the command name and a space.
      EXPECT_EQ(result.out.rfind(std::string("Usage: zvcli ") + command + " ", 0), 0u) << result.out;
      // Help writes nothing on stderr.
      EXPECT_TRUE(result.err.empty()) << result.err;
    }
  }
  EXPECT_NE(RunZvcli({"decode", "--help"}).out.find("numbered from 1"), std::string::npos);
}

TEST(ZvcliFiles, ADamagedInputIsReportedAfterTheReadablePackets) {
  Bytes bytes = ReadBytes(DataFile("link_layer_sample.pcap"));
  std::string cut = ScratchPath("cut.pcap");
  // Cutting the last 5 bytes leaves the sixth packet incomplete.
  WriteBytes(cut, Bytes(bytes.begin(), bytes.end() - 5));
  ZvcliResult result = RunZvcli({"list", cut, "--csv"});
  // The exit code reports the damage even though the readable rows are printed first.
  EXPECT_EQ(result.exitCode, kExitBadFile);
  EXPECT_EQ(CountLines(result.out), 6u) << "header and the five whole packets";
  EXPECT_NE(result.err.find("reading stopped early"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zv::test

// Frames of a link type no decoder takes, through zvcli: listed, decoded as data, counted
// in the statistics and converted to pcapng and back byte for byte under their link type;
// a pcap output that would need two link types is refused.
#include <gtest/gtest.h>

#include <pcap/dlt.h>

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// Three USER0 frames of 5, 17 and 60 bytes, one second apart.
std::vector<PcapFrame> User0Frames() {
  // Byte i of each frame holds size + i, so the 17-byte frame runs 0x11, 0x12, 0x13 and on, which
  // is what the decode check looks for. The 60-byte frame tops out at 119, so no byte wraps.
  std::vector<PcapFrame> frames;
  for (uint8_t size : {5, 17, 60}) {
    PcapFrame frame;
    // The seconds are the base plus the count of frames already built, giving 1700000000,
    // 1700000001 and 1700000002.
    frame.seconds = 1700000000 + static_cast<int64_t>(frames.size());
    for (uint8_t i = 0; i < size; ++i) frame.data.push_back(static_cast<uint8_t>(size + i));
    frames.push_back(frame);
  }
  return frames;
}

// Splits on '\n'. The loop stops when `at` reaches the end, so a trailing newline adds no empty
// last line: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(ZvcliLinkTypes, FramesNoDecoderTakesAreListedDecodedCountedAndSaved) {
  const std::vector<PcapFrame> frames = User0Frames();
  const std::string path = ScratchPath("user0.pcap");
  WritePcapWithLibpcap(path, DLT_USER0, false, frames);

  ZvcliResult list = RunZvcli({"list", path, "--csv"});
  ASSERT_EQ(list.exitCode, kExitOk) << list.err;
  const std::vector<std::string> rows = Lines(list.out);
  // One header row plus one row per frame, so 4 rows.
  ASSERT_EQ(rows.size(), frames.size() + 1) << list.out;
  for (size_t i = 0; i < frames.size(); ++i) {
    const std::string size = std::to_string(frames[i].data.size());
    // rfind with position 0 only tries a match at the start, so this is a prefix test. For frame 2
    // the row must begin `2,"","",17,"Frame of link type USER0, 17 bytes","USER0",` with empty
    // source and destination columns.
    EXPECT_EQ(rows[i + 1].rfind(std::to_string(i + 1) + ",\"\",\"\"," + size + ",\"Frame of link type USER0, " + size +
                                    " bytes\",\"USER0\",",
                                0),
              0u)
        << rows[i + 1];
  }

  // Packet numbers start at 1, as in the list rows, so 2 picks the 17-byte frame.
  ZvcliResult decode = RunZvcli({"decode", path, "-p", "2"});
  ASSERT_EQ(decode.exitCode, kExitOk) << decode.err;
  EXPECT_NE(decode.out.find("Frame of link type USER0, 17 bytes\n   Data (17 bytes)\n"), std::string::npos)
      << decode.out;
  EXPECT_NE(decode.out.find("0000: 11 12 13"), std::string::npos) << decode.out;

  ZvcliResult stats = RunZvcli({"stats", path});
  ASSERT_EQ(stats.exitCode, kExitOk) << stats.err;
  // The byte total is 5 + 17 + 60 = 82.
  EXPECT_NE(stats.out.find("Protocol  Packets  Bytes\nUSER0           3     82\n"), std::string::npos) << stats.out;

  const std::string saved = ScratchPath("user0-again.pcapng");
  ZvcliResult convert = RunZvcli({"convert", path, saved});
  ASSERT_EQ(convert.exitCode, kExitOk) << convert.err;
  // Starts at -1 so a reader that never sets it fails the check below.
  int linkType = -1;
  const std::vector<PcapFrame> reread = ReadPcapWithLibpcap(saved, false, &linkType);
  EXPECT_EQ(linkType, DLT_USER0);
  ASSERT_EQ(reread.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(reread[i].data, frames[i].data) << i;
    EXPECT_EQ(reread[i].seconds, frames[i].seconds) << i;
  }
  // The file written through zvcli must list exactly as the original did.
  EXPECT_EQ(RunZvcli({"list", saved, "--csv"}).out, list.out) << "the same rows from the saved file";
}

TEST(ZvcliLinkTypes, APcapOutputNeedingTwoLinkTypesIsRefused) {
  const std::string mixed = ScratchPath("mixed.pcapng");
  // The first value of each packet picks its interface: packet 0 goes to the Ethernet one and the
  // 3-byte packet 1 to the USER0 one.
  WriteBytes(mixed, BuildPcapng(DLT_EN10MB, {{"eth0", "", DLT_EN10MB}, {"user", "", DLT_USER0}},
                                {{0, EthernetFrame(1, 2, 0x0800, 46)}, {1, Bytes{1, 2, 3}}}));
  const std::string refused = ScratchPath("mixed.pcap");
  ZvcliResult result = RunZvcli({"convert", mixed, refused});
  EXPECT_EQ(result.exitCode, kExitUsage);
  EXPECT_EQ(result.err, "zvcli: " + refused +
                            ": a pcap file holds one link type, and these packets have two (EN10MB and USER0); "
                            "save them as .pcapng or .zvd\n");
  // The refusal comes before the output file is created.
  EXPECT_FALSE(FileExists(refused));

  const std::string kept = ScratchPath("mixed-again.pcapng");
  // The same packets go to pcapng, which holds one link type per interface, and the USER0 frame is
  // still listed.
  ASSERT_EQ(RunZvcli({"convert", mixed, kept}).exitCode, kExitOk);
  ZvcliResult list = RunZvcli({"list", kept, "--csv"});
  EXPECT_NE(list.out.find("\"Frame of link type USER0, 3 bytes\",\"USER0\""), std::string::npos) << list.out;
}

}  // namespace
}  // namespace zv::test

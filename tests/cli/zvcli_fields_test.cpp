// zvcli fields and the filter options: the key list, field values per packet, -Y keeping
// packet numbers, -f as a capture filter, and the command lines refused with exit code 2.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/cli/zvcli_runner.h"

using zv::test::RunZvcli;

namespace {

// UDP 6100 -> 9999 and back, ICMP echo request and reply, two ICMP errors, two IGMP messages.
const std::string kSample = std::string(ZV_TEST_DATA_DIR) + "/tcpip/udp_icmp_igmp.pcap";

// The IDs of `zvcli list --csv` lines.
std::string ListedIds(const std::string& csv) {
  std::string ids;
  // Starts at the end of the header line, so the header's first cell is never taken as an ID.
  size_t line = csv.find('\n');
  // Stops when no newline is left or the newline is the last character, so the final LF adds no
  // empty ID.
  while (line != std::string::npos && line + 1 < csv.size()) {
    size_t comma = csv.find(',', line + 1);
    // Takes the text from the row start to the next comma and joins IDs with single spaces; for
    // "ID,A\n3,x\n4,y\n" the result is "3 4".
    ids += (ids.empty() ? "" : " ") + csv.substr(line + 1, comma - line - 1);
    line = csv.find('\n', line + 1);
  }
  return ids;
}

TEST(ZvcliFields, ListNamesEachKeyWithProtocolTypeAndDescription) {
  auto result = RunZvcli({"fields", "--list"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Each pattern must follow a newline, so a key only matches at the start of a row, and its dots
  // are escaped; the patterns ending in \n pin the description as the whole rest of the row.
  for (const char* line : {R"(\nframe\.number +frame +unsigned +Frame Number\n)",
                           R"(\nip\.src +IP +ipv4 +Source Address\n)", R"(\neth\.addr +ETHERNET +hardware +)",
                           R"(\ndns\.qry\.name +DNS +text +)", R"(\ntcp +TCP +protocol +)",
                           R"(\ntcp\.stream +TCP +unsigned +Stream index)", R"(\nudp\.stream +UDP +unsigned +)"}) {
    EXPECT_TRUE(std::regex_search(result.out, std::regex(line))) << line;
  }
}

TEST(ZvcliFields, RefusesACommandLineWithoutWhatToShow) {
  // Neither --list nor a file gives nothing to show.
  EXPECT_EQ(RunZvcli({"fields"}).exitCode, 2);
  EXPECT_EQ(RunZvcli({"fields", "--list", "extra"}).exitCode, 2);
  // A file without any -e key is refused too.
  EXPECT_EQ(RunZvcli({"fields", kSample}).exitCode, 2);
  // An -E setting with an unknown name is a usage error like the others.
  EXPECT_EQ(RunZvcli({"fields", kSample, "-e", "ip.src", "-E", "colour=red"}).exitCode, 2);
  // An unknown key also exits 2, and the message quotes it.
  auto unknown = RunZvcli({"fields", kSample, "-e", "ip.nosuch"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("'ip.nosuch' is neither a field nor a protocol name"), std::string::npos) << unknown.err;
}

TEST(ZvcliFields, PrintsOneLinePerPacketWithTheFieldsValues) {
  // The filter keeps the two UDP packets and the echo reply (ICMP type 0); the echo request,
  // packet 3, is type 8 and drops out.
  auto result = RunZvcli({"fields", kSample, "-e", "frame.number", "-e", "ip.src", "-e", "udp.port", "-e",
                          "icmp.type", "-Y", "udp || icmp.type == 0", "-E", "separator=,", "-E", "header=y"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "frame.number,ip.src,udp.port,icmp.type\n"
            "1,192.0.2.10,6100,9999,\n"
            "2,198.51.100.20,9999,6100,\n"
            "4,198.51.100.20,,0\n");
}

TEST(ZvcliFilters, ADisplayFilterHidesPacketsAndKeepsTheirNumbers) {
  // Packets 3 to 6 are the ICMP ones and 7 and 8 the IGMP ones. -Y keeps these numbers, while -f
  // drops packets before numbering, so the four ICMP packets become 1 to 4 and the echo reply
  // among them is 2.
  struct Case {
    std::vector<std::string> command;
    const char* ids;
  } const cases[] = {
      {{"list", kSample, "--csv", "-Y", "icmp"}, "3 4 5 6"},
      {{"list", kSample, "--csv", "-Y", "icmp.type == 8 || igmp"}, "3 7 8"},
      {{"list", kSample, "--csv", "-Y", "ip.dst == 224.0.0.0/4"}, "7 8"},
      {{"list", kSample, "--csv", "-f", "icmp"}, "1 2 3 4"},  // a capture filter numbers without the others
      {{"list", kSample, "--csv", "-f", "icmp", "-Y", "icmp.type == 0"}, "2"},
  };
  for (const Case& test : cases) {
    auto result = RunZvcli(test.command);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The last word of each command is the filter expression, which names the failing case.
    EXPECT_EQ(ListedIds(result.out), test.ids) << test.command.back();
  }
}

TEST(ZvcliFilters, StreamNumbersCountEveryPacketReadWhateverIsShown) {
  // TCP over IPv4 (stream 0), TCP over IPv6 (1), TCP in two VLAN tags (2), two UDP
  // conversations and an ARP frame, interleaved; numbered as tshark numbers them.
  const std::string capture = std::string(ZV_TEST_DATA_DIR) + "/streams/conversations.pcap";
  // The set mixes a range and single numbers: 3 to 8, plus 15, 16 and 22.
  auto fields = RunZvcli({"fields", capture, "-e", "frame.number", "-e", "tcp.stream", "-e", "udp.stream", "-Y",
                          "frame.number in {3..8 15 16 22}", "-E", "separator=/"});
  ASSERT_EQ(fields.exitCode, 0) << fields.err;
  // Stream numbers come from counting every packet read, so packets hidden by -Y still advance the
  // counts; packet 16 has neither stream field.
  EXPECT_EQ(fields.out, "3/0/\n4/1/\n5/1/\n6/1/\n7/0/\n8//0\n15//0\n16//\n22//1\n");
  // Stream 2 holds packets 17 to 21, and only 17 to 19 pass frame.len < 70; 22 passes as UDP
  // stream 1. After -f "ip6 or udp" both the numbers and the streams are counted afresh, so the
  // packet of UDP stream 1 is listed as 8.
  struct Case {
    std::vector<std::string> command;
    const char* ids;
  } const cases[] = {
      {{"list", capture, "--csv", "-Y", "tcp.stream == 2"}, "17 18 19 20 21"},
      {{"list", capture, "--csv", "-Y", "udp.stream eq 1 || tcp.stream > 1 && frame.len < 70"}, "17 18 19 22"},
      {{"list", capture, "--csv", "-Y", "!tcp.stream && !udp.stream"}, "16"},
      {{"list", capture, "--csv", "-f", "ip6 or udp", "-Y", "udp.stream == 1"}, "8"},  // counted after -f
  };
  for (const Case& test : cases) {
    auto result = RunZvcli(test.command);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ListedIds(result.out), test.ids) << test.command.back();
  }
  // Decoding one packet that passes the filter succeeds and prints it under its own number.
  auto decoded = RunZvcli({"decode", capture, "-p", "22", "-Y", "udp.stream == 1"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
  EXPECT_NE(decoded.out.find("Packet 22 "), std::string::npos);
}

TEST(ZvcliFilters, DecodeAndStatsHonourTheDisplayFilter) {
  // Only the echo reply, packet 4, passes, so the echo request, packet 3, is not printed.
  auto decode = RunZvcli({"decode", kSample, "-Y", "icmp.type == 0"});
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
  EXPECT_NE(decode.out.find("Packet 4 "), std::string::npos);
  EXPECT_EQ(decode.out.find("Packet 3 "), std::string::npos);
  auto hidden = RunZvcli({"decode", kSample, "-p", "3", "-Y", "icmp.type == 0"});
  // Asking for a packet the filter hides is a failure (exit 1), not a usage error.
  EXPECT_EQ(hidden.exitCode, 1);
  EXPECT_NE(hidden.err.find("packet 3 does not pass the display filter"), std::string::npos) << hidden.err;
  auto stats = RunZvcli({"stats", kSample, "-Y", "igmp"});
  ASSERT_EQ(stats.exitCode, 0) << stats.err;
  // IGMP must be counted as the two IGMP packets, and no ICMP row with a count may appear.
  EXPECT_TRUE(std::regex_search(stats.out, std::regex(R"(\bIGMP +2 )"))) << stats.out;
  EXPECT_FALSE(std::regex_search(stats.out, std::regex(R"(\bICMP +[0-9])"))) << stats.out;
}

TEST(ZvcliFilters, AnInvalidFilterIsRefusedWithExitCodeTwoAndItsReason) {
  // Character positions count from 1: "ip.addr == " is 11 characters, so 12 is where 300 begins,
  // and in "tcp.port ==" it is the position just past the end, where a number was expected. A
  // second -Y is a usage error.
  struct Case {
    std::vector<std::string> command;
    const char* says;
  } const cases[] = {
      {{"list", kSample, "-Y", "ip.addr == 300.1.1.1"}, "invalid display filter 'ip.addr == 300.1.1.1': character 12: "},
      {{"export", kSample, "--csv", "/dev/null", "-Y", "tcp.port =="}, "character 12: expected a number"},
      {{"list", kSample, "-f", "tcp port"}, "invalid capture filter 'tcp port': "},
      {{"convert", kSample, "/tmp/never-written.pcap", "-f", "nonsense words"}, "invalid capture filter"},
      {{"capture", "-i", "lo", "-f", "port 99999999"}, "invalid capture filter 'port 99999999': "},
      {{"list", kSample, "-Y", "icmp", "-Y", "udp"}, "usage"},
  };
  for (const Case& test : cases) {
    auto result = RunZvcli(test.command);
    // Each refusal exits 2 and names its reason on standard error.
    EXPECT_EQ(result.exitCode, 2) << test.says;
    EXPECT_NE(result.err.find(test.says), std::string::npos) << result.err;
  }
}

}  // namespace

// zvcli stats: the statistics tables of a capture file against a checked-in expected
// text, station names from the address book, and the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "engine/addressbook/address_book.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

std::string DataFile(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The section of the output from a table's title (the line that is the title, or the
// title followed by what its bytes count) to the next empty line.
std::string Table(const std::string& out, const std::string& title) {
  size_t start = out.find(title + "\n");
  if (start == std::string::npos) start = out.find(title + " (bytes:");
  if (start == std::string::npos) return "";
  size_t end = out.find("\n\n", start);
  return out.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// Regenerate after a deliberate change of the decoders or the tables (and check the difference):
//   build-test/bin/zvcli stats tests/data/tcpip/mail_exchange.pcap > tests/data/tcpip/mail_exchange.stats.txt
TEST(ZvcliStats, PrintsTheExpectedTablesOfACapture) {
  ZvcliResult result = RunZvcli({"stats", DataFile("tcpip/mail_exchange.pcap")});
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(result.out, ReadText(DataFile("tcpip/mail_exchange.stats.txt")));
}

TEST(ZvcliStats, StationsCarryTheirAddressBookNamesExceptInTheIpTrafficTable) {
  const BYTE client[6] = {0x02, 0, 0, 0, 0, 0x01};
  const BYTE server[4] = {198, 51, 100, 20};
  std::filesystem::create_directories(ScratchDirectory() + "/data/zelvoran");
  WriteBytes(ScratchDirectory() + "/data/zelvoran/AddrBox.dat",
             EncodeAddressBookFile({MakeNetworkAddress(ZV_ADDRESS_MAC, 0, client, "Client", ""),
                                    MakeNetworkAddress(ZV_ADDRESS_IP, 0, server, "Server", "")}));
  ZvcliResult result = RunZvcli({"stats", DataFile("tcpip/mail_exchange.pcap")});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(Count(Table(result.out, "Mac Statistics"), "(Client)02:00:00:00:00:01"), 1u) << result.out;
  EXPECT_EQ(Count(Table(result.out, "Mac Traffic Statistics"), "(Client)02:00:00:00:00:01"), 1u) << result.out;
  EXPECT_EQ(Count(Table(result.out, "IP Statistics"), "(Server)198.51.100.20"), 1u) << result.out;
  const std::string ipTraffic = Table(result.out, "IP Traffic Statistics");
  EXPECT_EQ(Count(ipTraffic, "198.51.100.20"), 1u) << result.out;
  EXPECT_EQ(Count(ipTraffic, "(Server)"), 0u) << "the IP traffic list shows plain addresses";

  ZvcliResult links = RunZvcli({"stats", DataFile("link_layer_sample.pcap")});
  ASSERT_EQ(links.exitCode, kExitOk) << links.err;
  EXPECT_EQ(Count(Table(links.out, "Mac Statistics"), "\n*BROADCAST "), 1u) << links.out;
  EXPECT_EQ(Table(links.out, "IP Statistics"),
            "IP Statistics (bytes: payload after the IP header)\n"
            "IP Address  Pkts Sent  Pkts Rec.  Bytes Sent  Bytes Rec.\n")
      << "no IP frames: an empty table with its captions";
}

// Every frame is counted, also one no decoder can take (the 10-byte runt), and each table
// says which bytes it counts and which way each pair column goes.
TEST(ZvcliStats, CountsEveryFrameAndSaysWhatEachTableCounts) {
  ZvcliResult result = RunZvcli({"stats", DataFile("link_layer_sample.pcap")});
  ASSERT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(Table(result.out, "Frames"),
            "Frames (bytes: whole frames)\n"
            "             Frames  Bytes\n"
            "All frames        6    212\n"
            "Not decoded       1     10\n");
  const std::string titles[] = {"Protocol Statistics (bytes: whole frames)\n",
                                "Mac Statistics (bytes: payload after the Ethernet header)\n",
                                "Mac Traffic Statistics (bytes: payload after the Ethernet header)\n"
                                "Station 1          Packets 1->2  Bytes 1->2    Bytes 2->1  Packets 2->1  Station 2\n",
                                "IP Traffic Statistics (bytes: payload after the IP header)\n"};
  for (const std::string& title : titles) EXPECT_EQ(Count(result.out, title), 1u) << title << result.out;
}

TEST(ZvcliStats, CommandLineFailuresHaveTheirExitCodes) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {
      {{"stats"}, kExitUsage},
      {{"stats", DataFile("link_layer_sample.pcap"), DataFile("link_layer_sample.pcap")}, kExitUsage},
      {{"stats", "--csv", DataFile("link_layer_sample.pcap")}, kExitUsage},
      {{"stats", ScratchPath("absent.pcap")}, kExitMissingFile},
  };
  for (const Case& c : cases) {
    ZvcliResult result = RunZvcli(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.size() << "\n" << result.err;
  }
  EXPECT_NE(RunZvcli({"stats"}).err.find("zvcli stats FILE [--profile PROFILE]"), std::string::npos);
}

}  // namespace
}  // namespace zv::test

// zvcli connections and zvcli follow, run as the user runs them, on the emulated driver
// with the connection table of docs/examples.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/zvcli_process.h"

namespace {

// Points the emulated driver at the example file that holds the connection table.
const std::string kEmulated = std::string("ZELVORAN_DRIVER=emulated:") + ZV_CONNECTIONS_EXAMPLE_FILE;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at any run of whitespace, so column widths do not matter to the checks below.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(ZvcliConnections, ListsTheTidiedTableWithOwners) {
  ZvcliProcess::Result result = ZvcliProcess::Run({"connections"}, {kEmulated});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> lines = Lines(result.out);
  // Five lines: the title, the column header, and three rows.
  ASSERT_EQ(lines.size(), 5u) << result.out;
  EXPECT_EQ(lines[0], "Connections");
  EXPECT_EQ(Words(lines[1]),
            (std::vector<std::string>{"Kind", "Local", "Remote", "State", "PID", "Owner", "Sent", "Received"}));
  EXPECT_EQ(Words(lines[2]), (std::vector<std::string>{"TCP", "192.168.7.5:40312", "192.168.7.1:80", "ESTABLISHED",
                                                      "1200", "/usr/bin/browser", "78", "1432"}));
  // The bare endpoint under the same key becomes the listener.
  EXPECT_EQ(Words(lines[3]), (std::vector<std::string>{"TCP", "0.0.0.0:40312", "0.0.0.0:0", "LISTENING", "1200",
                                                      "/usr/bin/browser", "0", "0"}));
  // The UDP row has no State column, so it has only seven words.
  EXPECT_EQ(Words(lines[4]),
            (std::vector<std::string>{"UDP", "0.0.0.0:5353", "0.0.0.0:0", "1300", "/usr/sbin/resolver", "0", "0"}));
}

TEST(ZvcliConnections, TakesNoArguments) {
  ZvcliProcess::Result result = ZvcliProcess::Run({"connections", "extra"}, {kEmulated});
  // An extra argument is a usage error, exit 2.
  EXPECT_EQ(result.exitCode, 2);
}

TEST(ZvcliFollow, PrintsTheApplicationsPacketsUpToTheCount) {
  ZvcliProcess::Result result = ZvcliProcess::Run({"follow", "/usr/bin/browser", "-c", "2"}, {kEmulated});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  std::vector<std::string> first = Words(lines[0]);
  ASSERT_GE(first.size(), 8u) << lines[0];
  // Word indices before the erase are: 0 id, 1 date, 2 time, 3 local, 4 remote, 5 direction, 6
  // protocol, 7 length. Dropping date and time and keeping six words leaves id through length.
  first.erase(first.begin() + 1, first.begin() + 3);  // date and time
  first.resize(6);
  // Port 80 hands the request to the HTTP decoder, which names the row.
  EXPECT_EQ(first, (std::vector<std::string>{"1", "192.168.7.5:40312", "192.168.7.1:80", "Outgoing", "HTTP", "18"}));
  EXPECT_NE(lines[0].find("HTTP: GET / HTTP/1.1"), std::string::npos) << lines[0];
  std::vector<std::string> second = Words(lines[1]);
  // `second` keeps its date and time, so direction is at index 5 and length at index 7.
  EXPECT_EQ(second[5], "Incoming");
  EXPECT_EQ(second[7], "19");
  EXPECT_NE(result.err.find("2 packets followed"), std::string::npos) << result.err;
  // What could not be delivered is told at the end, as zvcli capture tells its drops.
  EXPECT_NE(result.err.find("0 packets dropped by kernel\n0 packets dropped by driver\n"), std::string::npos)
      << result.err;
}

TEST(ZvcliFollow, CtrlCStopsCleanly) {
  ZvcliProcess follow({"follow", "/usr/sbin/resolver"}, {kEmulated});
  ASSERT_TRUE(follow.Started());
  // Waits for the resolver's first packet, which is decoded as MDNS, then interrupts a follow that
  // has no count.
  ASSERT_TRUE(follow.WaitForOutput("MDNS"));  // UDP port 5353
  follow.Signal(SIGINT);
  ZvcliProcess::Result result = follow.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.out).size(), 1u) << result.out;
  // The report reads "1 packets followed", in the plural.
  EXPECT_NE(result.err.find("1 packets followed"), std::string::npos) << result.err;
}

// Three refusals, each with exit 2: no application, a count of 0, and a second application
// argument.
TEST(ZvcliFollow, NeedsAnApplicationAndACount) {
  EXPECT_EQ(ZvcliProcess::Run({"follow"}, {kEmulated}).exitCode, 2);
  EXPECT_EQ(ZvcliProcess::Run({"follow", "/a", "-c", "0"}, {kEmulated}).exitCode, 2);
  EXPECT_EQ(ZvcliProcess::Run({"follow", "/a", "/b"}, {kEmulated}).exitCode, 2);
}

}  // namespace

// zvcli follow on the live driver, inside a network namespace the test makes: a Python
// program talks to itself over loopback while zvcli follows it. Needs root; skipped
// otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "tests/cli/zvcli_process.h"
#include "tests/engine/capture/network_namespace.h"

namespace {

constexpr const char* kTalker = R"(
import socket, time
server = socket.socket()
server.bind(("127.0.0.1", 47021))
server.listen(1)
client = socket.create_connection(("127.0.0.1", 47021))
peer, _ = server.accept()
for text in (b"first message", b"second message!"):
    client.sendall(text)
    got = b""
    while len(got) < len(text):
        got += peer.recv(100)
    time.sleep(0.2)
time.sleep(0.5)
)";

std::string Python() {
  char resolved[PATH_MAX];
  // The resolved path, which zvcli is expected to print after "following "; empty when it cannot
  // be resolved.
  return realpath("/usr/bin/python3", resolved) != nullptr ? resolved : "";
}

TEST(ZvcliFollowLive, PrintsThePayloadOfEachSegmentBothWays) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to create a network namespace; run as root";
  if (Python().empty()) GTEST_SKIP() << "needs /usr/bin/python3";
  TestNetworkNamespace space;
  std::string error;
  ASSERT_TRUE(space.Create(&error)) << error;
  ZvcliProcess follow({"follow", "/usr/bin/python3", "-c", "4"}, {"ZELVORAN_DRIVER="}, {"ip", "netns", "exec", space.Name()});
  ASSERT_TRUE(follow.Started());
  // Waits until zvcli reports that it is following, so the talk starts only after monitoring is
  // on.
  ASSERT_TRUE(follow.WaitForErrorOutput("following ", std::chrono::seconds(60))) << "monitoring is on before the talk";
  ASSERT_TRUE(space.RunInside({"/usr/bin/python3", "-c", kTalker}));
  ASSERT_TRUE(follow.WaitForOutput("    4  ", std::chrono::seconds(30))) << "four lines";
  ZvcliProcess::Result result = follow.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::istringstream lines(result.out);
  std::vector<std::string> ways;
  std::vector<std::string> lengths;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> columns;
    // Takes the first eight whitespace-separated words; word 5 is the direction and word 7 the
    // length.
    for (std::string word; columns.size() < 8 && words >> word;) columns.push_back(word);
    ASSERT_EQ(columns.size(), 8u) << line;
    ways.push_back(columns[5]);
    lengths.push_back(columns[7]);
  }
  // Each message appears twice, once in each direction.
  EXPECT_EQ(lengths, (std::vector<std::string>{"13", "13", "15", "15"}));
  // If the first row is Outgoing, the second must be Incoming; otherwise the first must be.
  EXPECT_EQ(ways[0] == "Outgoing" ? ways[1] : ways[0], "Incoming");
  EXPECT_NE(result.err.find("following " + Python()), std::string::npos) << result.err;
}

}  // namespace

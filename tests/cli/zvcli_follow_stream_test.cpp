// zvcli follow-stream on scapy-made captures (tests/data/streams): gaps marked in the
// text, the same output as tshark's "-z follow" for every stream and form where nothing
// was lost, and the exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "tests/cli/crosscheck.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

std::string StreamCapture(const std::string& name) { return std::string(ZV_TEST_DATA_DIR) + "/streams/" + name; }

// The client's second segment was lost (the server acknowledges past it); the server's
// last segment follows bytes that never appear.
TEST(ZvcliFollowStream, MarksWhatTheCaptureLostAndShowsWhatCameAfter) {
  ZvcliResult result = RunZvcli({"follow-stream", StreamCapture("gap.pcap"), "0"});
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(result.out,
            "\n"
            "===================================================================\n"
            "Follow: tcp,ascii\n"
            "Filter: tcp.stream eq 0\n"
            "Node 0: 10.1.0.1:41000\n"
            "Node 1: 10.1.0.2:80\n"
            "6\nfirst;\n"
            "[7 bytes missing]\n"
            "6\nthird;\n"
            "\t11\nseen all 19\n"
            "\t[9 bytes missing]\n"
            "\t12\nafter a hole\n"
            "===================================================================\n");
}

// Out-of-order segments, a retransmission, an overlap with other bytes, IPv6, stacked
// VLAN tags, wrapping sequence numbers and UDP: every stream in every form as tshark has it.
TEST(ZvcliFollowStream, PrintsWhatTsharkPrintsForEveryStreamAndForm) {
  if (!crosscheck::TsharkInstalled()) {
    GTEST_SKIP() << "tshark is not installed: the follow output is not cross-checked";
  }
  const std::string capture = StreamCapture("conversations.pcap");
  struct Kind {
    const char* name;
    int streams;
  };
  for (Kind kind : {Kind{"tcp", 3}, Kind{"udp", 2}}) {
    for (const char* form : {"ascii", "hex", "raw"}) {
      for (int stream = 0; stream < kind.streams; ++stream) {
        std::string n = std::to_string(stream);
        SCOPED_TRACE(std::string(kind.name) + " " + form + " " + n);
        std::vector<std::string> arguments = {"follow-stream", capture, n};
        if (std::string(kind.name) == "udp") arguments.push_back("--udp");
        if (std::string(form) != "ascii") arguments.push_back(std::string("--") + form);
        ZvcliResult ours = RunZvcli(arguments);
        ASSERT_EQ(ours.exitCode, kExitOk) << ours.err;
        std::optional<crosscheck::ProgramOutput> theirs = crosscheck::RunProgram(
            {"tshark", "-r", capture, "-q", "-z", std::string("follow,") + kind.name + "," + form + "," + n});
        ASSERT_TRUE(theirs.has_value() && theirs->exitCode == 0);
        EXPECT_EQ(ours.out, theirs->out);
      }
    }
  }
}

TEST(ZvcliFollowStream, ExitCodesAndMessagesTellFailuresApart) {
  const std::string capture = StreamCapture("conversations.pcap");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{capture, "3"}, kExitFailure, "there is no TCP stream 3: TCP streams are numbered 0 to 2"},
      {{capture, "2", "--udp"}, kExitFailure, "there is no UDP stream 2: UDP streams are numbered 0 to 1"},
      {{StreamCapture("absent.pcap"), "0"}, kExitMissingFile, "no such file"},
      {{capture}, kExitUsage, "usage: zvcli follow-stream FILE N"},
      {{capture, "first"}, kExitUsage, "usage"},
      {{capture, "-1"}, kExitUsage, "unknown option '-1'"},
      {{capture, "4294967296"}, kExitUsage, "usage"},
      {{capture, "0", "--hex", "--raw"}, kExitUsage, "usage"},
      {{capture, "0", "--text"}, kExitUsage, "unknown option '--text'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"follow-stream"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ZvcliResult result = RunZvcli(arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.back() << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  ZvcliResult help = RunZvcli({"follow-stream", "--help"});
  EXPECT_EQ(help.exitCode, kExitOk);
  EXPECT_EQ(help.out.rfind("Usage: zvcli follow-stream FILE N [--udp] [--hex|--raw]", 0), 0u) << help.out;
}

}  // namespace
}  // namespace zv::test

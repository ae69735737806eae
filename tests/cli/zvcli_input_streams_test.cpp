// zvcli's inputs that are not regular files: standard input and FIFOs are read as pcap
// streams, like tcpdump -r; nothing waits for a writer that never comes, and devices and
// directories are refused with a message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "cli/exit_codes.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

std::string Sample() { return std::string(ZV_TEST_DATA_DIR) + "/link_layer_sample.pcap"; }

TEST(ZvcliInputStreams, StandardInputIsReadAsAPcapStream) {
  ZvcliResult fromFile = RunZvcli({"list", Sample(), "--csv"});
  // The same listing, read from "-" with the sample given as standard input.
  ZvcliResult fromStandardInput = RunZvcli({"list", "-", "--csv"}, Sample());
  EXPECT_EQ(fromStandardInput.exitCode, kExitOk) << fromStandardInput.err;
  std::string expected = fromFile.out;
  // The adapter name of standard input is "stdin interface 0": the 22 characters of
  // "link_layer_sample.pcap" become "stdin".
  for (size_t at; (at = expected.find("link_layer_sample.pcap interface 0")) != std::string::npos;) {
    expected.replace(at, 22, "stdin");
  }
  EXPECT_EQ(fromStandardInput.out, expected);
}

TEST(ZvcliInputStreams, AFifoIsReadAsTheWriterWritesIt) {
  std::string directory = ScratchPath("fifo-input");
  std::filesystem::create_directories(directory);
  std::string fifo = directory + "/link_layer_sample.pcap";  // the adapter name matches the file's
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
  // thread while zvcli reads.
  auto writer = std::async(std::launch::async, [&] {
    std::ofstream out(fifo, std::ios::binary);
    out << ReadText(Sample());
  });
  ZvcliResult fromFifo = RunZvcli({"list", fifo, "--csv"});
  // Waits for the writer to finish before comparing.
  writer.get();
  EXPECT_EQ(fromFifo.exitCode, kExitOk) << fromFifo.err;
  EXPECT_EQ(fromFifo.out, RunZvcli({"list", Sample(), "--csv"}).out);
}

TEST(ZvcliInputStreams, NothingWaitsForAWriterOrReadsWithoutEnd) {
  std::string fifo = ScratchPath("lonely.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"list", fifo}, kExitBadFile, "cannot read"},
      {{"decode", "/dev/zero"}, kExitBadFile, "cannot read"},
      {{"profile", fifo}, kExitBadFile, "not a capture profile"},
      {{"list", ScratchDirectory()}, kExitBadFile, "is a directory"},
  };
  // A FIFO that no one writes to, the endless /dev/zero, a profile read from that FIFO and a
  // directory must each end with its message instead of hanging.
  for (const Case& c : cases) {
    ZvcliResult result = RunZvcli(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[1] << ": " << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments[1] << ": " << result.err;
  }
}

}  // namespace
}  // namespace zv::test

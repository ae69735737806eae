// zvcli adapters and zvcli capture, run as the user runs them, on the emulated driver
// of docs/examples and, for the missing capture right, on the live interfaces.
#include <gtest/gtest.h>

#include <ostream>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "tests/cli/zvcli_process.h"
#include "tests/support/test_files.h"

namespace {

// Environment entry given to each run. It selects the emulated driver with the example driver
// file, whose path comes from the build.
const std::string kEmulated = std::string("ZELVORAN_DRIVER=emulated:") + ZV_EXAMPLE_DRIVER_FILE;

// Splits at newlines. getline yields no empty piece after a final newline, so "a\nb\n" gives two
// lines and "" gives none; the line-count checks rely on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The columns of a packet line, split at runs of blanks (the summary may hold blanks and
// is left out).
std::vector<std::string> Columns(const std::string& line, size_t count) {
  // Reading stops after `count` words. With 7, the summary's own words are never split into
  // columns, and date and time count as columns 1 and 2.
  std::vector<std::string> columns;
  std::istringstream in(line);
  for (std::string word; columns.size() < count && in >> word;) columns.push_back(word);
  return columns;
}

// Compares the full table text, including column spacing, against emu0 and emu1 from the example
// driver file.
TEST(ZvcliAdapters, ListsDeviceMediumAddressesAndDescription) {
  ZvcliProcess::Result result = ZvcliProcess::Run({"adapters"}, {kEmulated});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{
                "Device           Medium Permanent address  Current address    Description",
                "emu0             0      02:5A:56:00:00:01  02:5A:56:00:00:01  Emulated Ethernet Adapter 0",
                "emu1             0      02:5A:56:00:00:02  02:5A:56:00:00:02  Emulated Ethernet Adapter 1"}));
}

TEST(ZvcliCapture, PrintsALineForEachPacketUpToTheCount) {
  // "-c 2" makes capture stop after two packets without a signal.
  ZvcliProcess::Result result = ZvcliProcess::Run({"capture", "-i", "emu0", "-c", "2"}, {kEmulated});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  // ID, date, time, source, destination, protocol, length
  std::vector<std::string> first = Columns(lines[0], 7);
  EXPECT_EQ(first[0], "1");
  // The first frame is a 60-byte broadcast from emu0's address.
  EXPECT_EQ(first[3], "02:5A:56:00:00:01");
  EXPECT_EQ(first[4], "*BROADCAST");
  EXPECT_EQ(first[6], "60");
  std::vector<std::string> second = Columns(lines[1], 7);
  // Removes columns 1 and 2, date and time, which change from run to run.
  second.erase(second.begin() + 1, second.begin() + 3);  // date and time
  EXPECT_EQ(second, (std::vector<std::string>{"2", "192.168.50.1", "192.168.50.2", "ICMP", "60"}))
      << "the summary comes from the decoders";
  EXPECT_NE(lines[1].find("Echo Request"), std::string::npos) << lines[1];
  // Counts go to stderr and must name all three kinds of loss, even when they are zero.
  EXPECT_NE(result.err.find("2 packets captured\n0 packets dropped by kernel\n0 packets dropped by zvcli\n"),
            std::string::npos)
      << "the losses are always reported: " << result.err;
}

// emu1 delivers a single frame, so the capture would wait forever. SIGINT must still end it with
// exit 0 and a report.
TEST(ZvcliCapture, CtrlCStopsCleanly) {
  ZvcliProcess capture({"capture", "-i", "emu1"}, {kEmulated});
  ASSERT_TRUE(capture.Started());
  ASSERT_TRUE(capture.WaitForOutput("\n")) << "the adapter's one frame";
  capture.Signal(SIGINT);
  ZvcliProcess::Result result = capture.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Lines(result.out).size(), 1u);
  // rfind at position 0 tests that stderr starts with the text; note the singular "packet".
  EXPECT_EQ(result.err.rfind("1 packet captured\n", 0), 0u) << result.err;
}

// The parameter is the output file name; its suffix picks the format written.
class ZvcliCaptureWrites : public ::testing::TestWithParam<const char*> {};

// The file written while capturing holds the printed packets, in either format.
TEST_P(ZvcliCaptureWrites, TheCapturedPacketsToTheNamedFile) {
  std::string path = zv::test::ScratchPath(GetParam());
  ZvcliProcess::Result capture = ZvcliProcess::Run({"capture", "-i", "emu0", "-c", "2", "-w", path}, {kEmulated});
  ASSERT_EQ(capture.exitCode, 0) << capture.err;
  // Reading the file back with "list --csv" gives a header row plus one row per packet, so three
  // rows show that both packets were written.
  ZvcliProcess::Result list = ZvcliProcess::Run({"list", path, "--csv"}, {kEmulated});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  std::vector<std::string> rows = Lines(list.out);
  ASSERT_EQ(rows.size(), 3u) << list.out;  // header and two packets
  EXPECT_NE(rows[2].find("Echo Request"), std::string::npos) << rows[2];
}

// Test names may not contain dots, so the name generator maps ".zvd" to CaptureData, ".pcapng" to
// Pcapng, and anything else (here "capture.PCAP") to Pcap.
INSTANTIATE_TEST_SUITE_P(Formats, ZvcliCaptureWrites, ::testing::Values("capture.zvd", "capture.PCAP", "capture.pcapng"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           if (name.ends_with(".zvd")) return std::string("CaptureData");
                           return std::string(name.ends_with(".pcapng") ? "Pcapng" : "Pcap");
                         });

// The names in a directory that start with a dot: what a replacing write would leave behind.
std::vector<std::string> HiddenNames(const std::string& directory) {
  // Collects dot-prefixed names; an empty result means no temporary file was left beside the
  // capture.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with('.')) names.push_back(name);
  }
  return names;
}

// Polls up to 200 times, 50 ms apart, for about 10 seconds at most. Returns true as soon as `done`
// holds.
bool WaitUntil(const std::function<bool()>& done) {
  for (int tries = 0; tries < 200; ++tries) {
    if (done()) return true;
    usleep(50 * 1000);
  }
  return false;
}

class ZvcliCaptureInPlace : public ::testing::TestWithParam<const char*> {
 protected:
  // Each format gets its own directory, so HiddenNames sees only that format's files.
  // create_directories does nothing when the directory already exists.
  std::string Directory() {
    std::string directory = zv::test::ScratchPath(std::string("in-place-") + GetParam());
    std::filesystem::create_directories(directory);
    return directory;
  }
};

// A capture killed with SIGKILL leaves what it captured under the name asked for, readable,
// and no hidden temporary file (a .zvd's header is only written at the end, so only pcap
// and pcapng are listed back).
TEST_P(ZvcliCaptureInPlace, AKilledCaptureLeavesItsFramesUnderTheName) {
  const std::string directory = Directory();
  // For ".pcap" this gives ".../in-place-.pcap/capture.pcap".
  const std::string path = directory + "/capture" + GetParam();
  ZvcliProcess capture({"capture", "-i", "emu1", "-w", path}, {kEmulated});
  ASSERT_TRUE(capture.Started());
  ASSERT_TRUE(capture.WaitForOutput("\n")) << "the adapter's one frame";
  const std::string suffix = GetParam();
  // A .zvd file killed mid-capture has no header yet, so only the hidden-file check applies to it.
  const bool listable = suffix != ".zvd";
  std::error_code error;
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(path, error) >= 100; })) << "the frame reaches the file";
  // SIGKILL cannot be caught, so zvcli runs no shutdown code. What is on disk afterwards is all
  // the test checks.
  capture.Signal(SIGKILL);
  capture.Finish();
  EXPECT_EQ(HiddenNames(directory), std::vector<std::string>{});
  if (!listable) return;
  ZvcliProcess::Result list = ZvcliProcess::Run({"list", path, "--csv"}, {kEmulated});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(Lines(list.out).size(), 2u) << "header and the one frame: " << list.out;
}

// A capture that ends before any frame came still writes an empty capture file, over the
// old file of that name.
TEST_P(ZvcliCaptureInPlace, ACaptureOfNoFrameWritesAnEmptyFile) {
  const std::string path = Directory() + "/empty" + GetParam();
  // The old content gives the poll below something to watch disappear.
  zv::test::WriteText(path, "an old file that must go");
  // The connections example file also drives the emulated emu0, but no frame arrives on it in this
  // test.
  const std::string quiet = std::string("ZELVORAN_DRIVER=emulated:") + ZV_CONNECTIONS_EXAMPLE_FILE;
  ZvcliProcess capture({"capture", "-i", "emu0", "-w", path}, {quiet});
  ASSERT_TRUE(capture.Started());
  // Waits until the file no longer starts with the old text, showing zvcli has replaced it, before
  // stopping with SIGINT.
  ASSERT_TRUE(WaitUntil([&] { return zv::test::ReadText(path).rfind("an old", 0) != 0; }))
      << "the file is taken over once the adapter captures";
  capture.Signal(SIGINT);
  ZvcliProcess::Result result = capture.Finish();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err.rfind("0 packets captured\n", 0), 0u) << result.err;
  ZvcliProcess::Result list = ZvcliProcess::Run({"list", path, "--csv"}, {kEmulated});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  // One row, the CSV header alone, means a valid file with zero frames.
  EXPECT_EQ(Lines(list.out).size(), 1u) << "the header alone: " << list.out;
}

INSTANTIATE_TEST_SUITE_P(Formats, ZvcliCaptureInPlace, ::testing::Values(".pcap", ".pcapng", ".zvd"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Drops the leading dot, so ".pcapng" becomes "pcapng".
                           return std::string(info.param + 1);
                         });

// The missing parent directories make the output uncreatable. zvcli must exit with 5 before
// printing any packet to stdout.
TEST(ZvcliCapture, AnUncreatableOutputFileStopsBeforeCapturing) {
  std::string path = zv::test::ScratchPath("no/such/directory/capture.zvd");
  ZvcliProcess::Result result = ZvcliProcess::Run({"capture", "-i", "emu0", "-c", "1", "-w", path}, {kEmulated});
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_NE(result.err.find("cannot create"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
}

// One refused invocation: a test-name suffix, the arguments, the expected exit code, and text that
// stderr must contain.
struct BadCommand {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  const char* message;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const BadCommand& value, std::ostream* out) { *out << value.name; }

class ZvcliCaptureRefuses : public ::testing::TestWithParam<BadCommand> {};

TEST_P(ZvcliCaptureRefuses, WithTheRightExitCode) {
  ZvcliProcess::Result result = ZvcliProcess::Run(GetParam().arguments, {kEmulated});
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
}

// Usage mistakes exit with 2; an adapter the driver does not list exits with 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZvcliCaptureRefuses,
    ::testing::Values(BadCommand{"NoDevice", {"capture"}, 2, "usage: zvcli capture -i DEVICE [-c COUNT]"},
                      BadCommand{"ZeroCount", {"capture", "-i", "emu0", "-c", "0"}, 2, "usage"},
                      BadCommand{"CountNotANumber", {"capture", "-i", "emu0", "-c", "3x"}, 2, "usage"},
                      BadCommand{"OptionWithoutValue", {"capture", "-i", "emu0", "-w"}, 2, "option '-w' needs a value"},
                      BadCommand{"UnknownOption", {"capture", "-i", "emu0", "--count", "2"}, 2,
                                 "zvcli capture: unknown option '--count'"},
                      BadCommand{"OutputOfUnknownKind", {"capture", "-i", "emu0", "-w", "capture.txt"}, 2,
                                 "capture.txt: unknown file type; name it .pcapng, .pcap, .cap or .zvd"},
                      BadCommand{"AdaptersWithOption", {"adapters", "-v"}, 2, "unknown option '-v'"},
                      BadCommand{"AdaptersWithArgument", {"adapters", "eth0"}, 2, "adapters takes no arguments"},
                      BadCommand{"UnknownAdapter", {"capture", "-i", "eth9"}, 1, "no adapter \"eth9\""}),
    [](const ::testing::TestParamInfo<BadCommand>& info) { return std::string(info.param.name); });

// An unreadable driver file ends "adapters" with exit 1, and stderr carries both the file error
// and the driver error.
TEST(ZvcliCapture, BrokenDriverFileStopsWithTheDriverError) {
  ZvcliProcess::Result result = ZvcliProcess::Run({"adapters"}, {"ZELVORAN_DRIVER=emulated:/nonexistent.conf"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot read \"/nonexistent.conf\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Can't open driver!"), std::string::npos) << result.err;
}

TEST(ZvcliCapture, WithoutTheRightToCaptureSaysHowToGrantIt) {
  std::vector<std::string> unprivileged;
  // As root, zvcli would hold the capture right, so setpriv runs it as uid and gid 65534 with no
  // supplementary groups.
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv to drop root";
    unprivileged = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  ZvcliProcess::Result result = ZvcliProcess::Run(
      {"capture", "-i", "lo"}, {"ZELVORAN_DRIVER=", "ZELVORAN_REGISTRY=/dev/null", "XDG_DATA_HOME=/nonexistent"},
      unprivileged);
  // Some environments allow capture even so; then there is nothing to refuse and the test skips.
  if (result.exitCode == 0) GTEST_SKIP() << "this process may capture; nothing to refuse";
  // A missing right exits with 6, and the message must name the interface and the setcap line that
  // grants the right.
  EXPECT_EQ(result.exitCode, 6) << result.err;
  EXPECT_NE(result.err.find("no right to capture on \"lo\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("setcap cap_net_raw,cap_net_admin=eip"), std::string::npos) << result.err;
}

}  // namespace

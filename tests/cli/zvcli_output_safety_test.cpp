// zvcli's outputs on hostile paths: the input itself, devices, FIFOs, links, long names,
// full and read-only file systems, and inputs that stop early. Whatever fails, the file
// that was there stays as it was, and the message names the reason.
#include <gtest/gtest.h>
#include <pcap/dlt.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/support/small_file_system.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// ZV_TEST_DATA_DIR is a compile-time definition naming the checked-in test data.
std::string Sample() { return std::string(ZV_TEST_DATA_DIR) + "/link_layer_sample.pcap"; }

// What converting the sample into a plain new file gives.
Bytes ConvertedSample() {
  // Gives the reference bytes that the FIFO, link and long-name outputs are compared with. EXPECT
  // rather than ASSERT lets the read still happen after a failed run.
  std::string path = ScratchPath("converted-sample.pcap");
  EXPECT_EQ(RunZvcli({"convert", Sample(), path}).exitCode, kExitOk);
  return ReadBytes(path);
}

std::string FreshDirectory(const std::string& name) {
  std::string directory = ScratchPath(name);
  // Clearing first keeps files left by an earlier run out of the Entries comparisons.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  // Sorted names make the comparisons independent of directory order. A temporary file left behind
  // shows up as an extra name.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A pcap file of frames, large enough to fill a small file system.
std::string WriteCapture(const std::string& path, size_t frames) {
  std::vector<PcapFrame> written;
  // Frame i gets timestamp i. The size is chosen to fill the 16 KiB file system used below.
  for (size_t i = 0; i < frames; ++i) written.push_back({static_cast<int64_t>(i), 0, EthernetFrame(1, 2, 0x0800, 1000)});
  WritePcapWithLibpcap(path, DLT_EN10MB, false, written);
  return path;
}

// A null device of the test's own (a real character device 1,3); false when not root.
bool MakeNullDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

bool IsCharacterDevice(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a symlink or regular file in place of the node fails. The
  // device number must still be 1,3.
  return lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3);
}

TEST(ZvcliOutputSafety, AnOutputThatIsTheInputIsRefusedAndLeftAlone) {
  std::string directory = FreshDirectory("same");
  std::string capture = WriteCapture(directory + "/d.pcap", 20);
  Bytes original = ReadBytes(capture);
  // A relative target resolves inside the directory. The hard link shares the capture's inode, so
  // only comparing files, not paths, can tell that it is the input.
  ASSERT_EQ(symlink("d.pcap", (directory + "/link.pcap").c_str()), 0);
  ASSERT_EQ(link(capture.c_str(), (directory + "/hard.pcap").c_str()), 0);
  const std::vector<std::string> cases[] = {
      {"convert", capture, capture},
      {"convert", capture, directory + "/./d.pcap"},
      {"convert", capture, directory + "/link.pcap"},
      {"convert", directory + "/hard.pcap", capture},
      {"export", capture, "--text", capture},
      {"export", capture, "--csv", directory + "/link.pcap"},
  };
  for (const auto& arguments : cases) {
    ZvcliResult result = RunZvcli(arguments);
    EXPECT_EQ(result.exitCode, kExitUsage) << arguments.back() << ": " << result.err;
    EXPECT_NE(result.err.find("the output is the input file"), std::string::npos) << result.err;
    // The input's bytes are checked after every case, not just at the end.
    EXPECT_EQ(ReadBytes(capture), original) << arguments.back();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(directory + "/link.pcap"));
  // The link is still a link, and no temporary or output file was added.
  EXPECT_EQ(Entries(directory), (std::vector<std::string>{"d.pcap", "hard.pcap", "link.pcap"}));
}

TEST(ZvcliOutputSafety, AnInputThatStopsEarlyNeverReplacesTheOutput) {
  std::string directory = FreshDirectory("early");
  Bytes whole = ReadBytes(WriteCapture(directory + "/whole.pcap", 50));
  std::string cut = directory + "/cut.pcap";
  // The copy ends 500 bytes before the whole file does, so its last frame stops partway.
  WriteBytes(cut, Bytes(whole.begin(), whole.end() - 500));
  const std::vector<std::string> cases[] = {
      {"convert", cut, directory + "/out.pcap"},
      {"convert", cut, directory + "/out.zvd"},
      {"export", cut, "--text", directory + "/out.txt"},
      {"export", cut, "--csv", directory + "/out.csv"},
  };
  for (const auto& arguments : cases) {
    // Each case starts with known content in the output so that its survival can be checked.
    WriteText(arguments.back(), "the previous version");
    ZvcliResult result = RunZvcli(arguments);
    EXPECT_EQ(result.exitCode, kExitBadFile) << arguments.back() << ": " << result.err;
    EXPECT_NE(result.err.find("the file was not changed"), std::string::npos) << result.err;
    EXPECT_EQ(ReadText(arguments.back()), "the previous version");
    // Removed so the final Entries check sees only the two inputs.
    std::filesystem::remove(arguments.back());
  }
  EXPECT_EQ(Entries(directory), (std::vector<std::string>{"cut.pcap", "whole.pcap"})) << "a temporary file was left";
}

TEST(ZvcliOutputSafety, ADeviceIsWrittenThroughAndStaysADevice) {
  std::string directory = FreshDirectory("devices");
  std::string device = directory + "/null.pcap";
  // mknod of a character device needs privilege, so the test is skipped when it fails.
  if (!MakeNullDevice(device)) GTEST_SKIP() << "cannot make a device node (needs root): " << std::strerror(errno);
  const std::vector<std::string> cases[] = {
      {"convert", Sample(), device},
      {"export", Sample(), "--text", device},
      {"profile", "--factory", device},
  };
  for (const auto& arguments : cases) {
    ZvcliResult result = RunZvcli(arguments);
    EXPECT_EQ(result.exitCode, kExitOk) << arguments.front() << ": " << result.err;
    // A device written through in place stays a device. Renaming a new file over it would leave a
    // regular file.
    EXPECT_TRUE(IsCharacterDevice(device)) << arguments.front();
  }
  EXPECT_EQ(Entries(directory), std::vector<std::string>{"null.pcap"});
}

TEST(ZvcliOutputSafety, ASettingsStoreThatIsADeviceIsNeitherMovedNorReplaced) {
  std::string device = ScratchPath("registry-device");
  if (!MakeNullDevice(device)) GTEST_SKIP() << "cannot make a device node (needs root): " << std::strerror(errno);
  // The previous value is kept so the variable can be put back after the run.
  std::string previous = getenv("ZELVORAN_REGISTRY") != nullptr ? getenv("ZELVORAN_REGISTRY") : "";
  setenv("ZELVORAN_REGISTRY", device.c_str(), 1);
  ZvcliResult result = RunZvcli({"list", Sample()});
  setenv("ZELVORAN_REGISTRY", previous.c_str(), 1);
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  // The run still succeeds, but stderr explains why the store was not used.
  EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
  EXPECT_TRUE(IsCharacterDevice(device));
  // Neither a .bad copy nor a lock file is made beside the device.
  EXPECT_FALSE(FileExists(device + ".bad"));
  EXPECT_FALSE(FileExists(device + ".lock"));
}

TEST(ZvcliOutputSafety, AFifoOutputGivesItsReaderTheWholeFile) {
  std::string directory = FreshDirectory("fifo");
  std::string fifo = directory + "/out.pcap";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader starts first because opening a FIFO for writing blocks until a reader opens it. It
  // reads until end of file, which comes once zvcli closes its end.
  auto reader = std::async(std::launch::async, [&] {
    std::ifstream in(fifo, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  });
  ZvcliResult result = RunZvcli({"convert", Sample(), fifo});
  // get() waits for the reader, so `received` holds everything written through the FIFO.
  Bytes received = reader.get();
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_EQ(received, ConvertedSample());
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  // The FIFO was written through, not replaced by a regular file.
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(ZvcliOutputSafety, ALinkedOutputReplacesItsTargetAndStaysALink) {
  std::string directory = FreshDirectory("linked");
  std::string target = directory + "/real.pcap";
  WriteText(target, "old");
  // The link holds a relative target beside it.
  ASSERT_EQ(symlink("real.pcap", (directory + "/out.pcap").c_str()), 0);
  ZvcliResult result = RunZvcli({"convert", Sample(), directory + "/out.pcap"});
  EXPECT_EQ(result.exitCode, kExitOk) << result.err;
  EXPECT_TRUE(std::filesystem::is_symlink(directory + "/out.pcap"));
  // The write lands in the link's target, and the link itself stays in place.
  EXPECT_EQ(ReadBytes(target), ConvertedSample());
}

TEST(ZvcliOutputSafety, EveryValidNameLengthCanBeWritten) {
  std::string directory = FreshDirectory("long");
  Bytes expected = ConvertedSample();
  // Each length is the whole name including ".pcap", since length - 5 n's plus the 5-character
  // suffix gives exactly `length`. 255 is the longest single name common Linux file systems
  // accept.
  for (size_t length : {238u, 250u, 255u}) {
    std::string path = directory + "/" + std::string(length - 5, 'n') + ".pcap";
    ZvcliResult result = RunZvcli({"convert", Sample(), path});
    EXPECT_EQ(result.exitCode, kExitOk) << length << ": " << result.err;
    EXPECT_EQ(ReadBytes(path), expected) << length;
  }
}

TEST(ZvcliOutputSafety, FailedWritesNameTheReasonAndKeepThePreviousFile) {
  std::string directory = ScratchPath("small");
  // A 16 KiB file system at `directory`. Mounting can fail without privilege, which skips the
  // test.
  SmallFileSystem small(directory, 16 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  std::string input = WriteCapture(ScratchPath("large.pcap"), 100);  // 100 KB, beyond the 16 KiB
  std::string output = directory + "/out.pcap";
  WriteText(output, "the previous version");
  ZvcliResult full = RunZvcli({"convert", input, output});
  EXPECT_EQ(full.exitCode, kExitWriteFailed);
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_EQ(ReadText(output), "the previous version");
  // The failed write leaves no temporary file beside the kept one.
  EXPECT_EQ(Entries(directory), std::vector<std::string>{"out.pcap"}) << "a temporary file was left";

  // The output path names the mounted directory itself.
  ZvcliResult isDirectory = RunZvcli({"export", Sample(), "--text", directory});
  EXPECT_EQ(isDirectory.exitCode, kExitWriteFailed);
  EXPECT_NE(isDirectory.err.find("Is a directory"), std::string::npos) << isDirectory.err;

  // Remounting the same mount read-only makes the next writes fail with EROFS.
  ASSERT_EQ(mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
  ZvcliResult readOnly = RunZvcli({"convert", Sample(), output});
  EXPECT_EQ(readOnly.exitCode, kExitWriteFailed);
  EXPECT_NE(readOnly.err.find("Read-only file system"), std::string::npos) << readOnly.err;
  // Making a new file fails on a read-only file system too, not only replacing one.
  ZvcliResult profile = RunZvcli({"profile", "--factory", directory + "/factory.zvo"});
  EXPECT_EQ(profile.exitCode, kExitWriteFailed);
  EXPECT_NE(profile.err.find("Read-only file system"), std::string::npos) << profile.err;
  // No failure along the way touched the original content.
  EXPECT_EQ(ReadText(output), "the previous version");
}

}  // namespace
}  // namespace zv::test

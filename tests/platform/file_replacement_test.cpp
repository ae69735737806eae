/*
 * Tests WriteFileAtomically, FileReplacement and IsSameFile on real files under the scratch
 * directory. A write follows symlinks and replaces the final target, leaving the links and no
 * temporary file behind. Devices and FIFOs are written through in place instead of being replaced.
 * Link loops, directories, overlong names and a full file system fail, and LastWriteError gives
 * the errno. IsSameFile compares the files that two paths lead to.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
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

#include "tests/support/small_file_system.h"
#include "tests/support/test_files.h"

namespace zv::platform {
namespace {

// Sorted names let a test compare a directory's whole content and so catch any leftover temporary
// file.
std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Creates the directory, with its parents, under the scratch path and returns its path.
std::string FreshDirectory(const std::string& name) {
  std::string directory = test::ScratchPath(name);
  std::filesystem::create_directories(directory);
  return directory;
}

TEST(FileReplacement, FollowsALinkAndReplacesItsTargetInTheTargetsOwnDirectory) {
  std::string linkDirectory = FreshDirectory("links");
  std::string targetDirectory = FreshDirectory("targets");
  test::WriteText(targetDirectory + "/real.dat", "old");
  // A relative link resolves against the link's own directory, so this one reaches
  // targets/real.dat.
  ASSERT_EQ(symlink("../targets/real.dat", (linkDirectory + "/link.dat").c_str()), 0);
  // A chain of two links; the write must follow both to reach real.dat.
  ASSERT_EQ(symlink("link.dat", (linkDirectory + "/link-to-link.dat").c_str()), 0);

  ASSERT_TRUE(WriteFileAtomically(linkDirectory + "/link-to-link.dat", "new", 3));

  EXPECT_TRUE(std::filesystem::is_symlink(linkDirectory + "/link.dat"));
  EXPECT_TRUE(std::filesystem::is_symlink(linkDirectory + "/link-to-link.dat"));
  EXPECT_EQ(test::ReadText(targetDirectory + "/real.dat"), "new");
  // Only real.dat stands in the target's directory, so no temporary file was left beside it.
  EXPECT_EQ(DirectoryEntries(targetDirectory), std::vector<std::string>{"real.dat"});
}

TEST(FileReplacement, ALinkToNothingYetCreatesItsTarget) {
  std::string directory = FreshDirectory("dangling");
  ASSERT_EQ(symlink("later.dat", (directory + "/link.dat").c_str()), 0);
  // The link names a file that does not exist; the write creates later.dat, resolved relative to
  // the link's directory, and the link stays.
  ASSERT_TRUE(WriteFileAtomically(directory + "/link.dat", "x", 1));
  EXPECT_TRUE(std::filesystem::is_symlink(directory + "/link.dat"));
  EXPECT_EQ(test::ReadText(directory + "/later.dat"), "x");
}

TEST(FileReplacement, ALinkLoopIsRefusedWithItsReason) {
  std::string directory = FreshDirectory("loop");
  ASSERT_EQ(symlink("b", (directory + "/a").c_str()), 0);
  ASSERT_EQ(symlink("a", (directory + "/b").c_str()), 0);
  EXPECT_FALSE(WriteFileAtomically(directory + "/a", "x", 1));
  // The reason for the refusal is kept and read back through LastWriteError.
  EXPECT_EQ(LastWriteError(), ELOOP);
}

TEST(FileReplacement, ADeviceIsWrittenThroughAndStaysADevice) {
  std::string device = test::ScratchPath("null-device");
  // Making a character device needs root, so without it the test is skipped instead of failing.
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "cannot make a device node (needs root): " << std::strerror(errno);
  }
  FileReplacement file;
  ASSERT_TRUE(file.Open(device));
  // WritesThrough means Descriptor writes into the device itself rather than into a replacement
  // file.
  EXPECT_TRUE(file.WritesThrough());
  ASSERT_EQ(write(file.Descriptor(), "bytes", 5), 5);
  ASSERT_TRUE(file.Commit());

  struct stat info;
  ASSERT_EQ(lstat(device.c_str(), &info), 0);
  // Commit left the device node in place with its type and device numbers unchanged.
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_FALSE(test::FileExists(device + ".bad"));
}

TEST(FileReplacement, AFifoIsWrittenThroughToItsReader) {
  std::string fifo = test::ScratchPath("output.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader opens the FIFO first in another thread: opening a FIFO blocks until both ends are
  // open, and the read ends only when the writer closes.
  auto reader = std::async(std::launch::async, [&] {
    std::ifstream in(fifo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  });
  ASSERT_TRUE(WriteFileAtomically(fifo, "through the pipe", 16));
  EXPECT_EQ(reader.get(), "through the pipe");
  struct stat info;
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(FileReplacement, EveryValidNameLengthWorks) {
  std::string directory = FreshDirectory("long-names");
  // Names up to 255 bytes, the usual limit of one path component, must work both for a new file
  // and for replacing an old one.
  for (size_t length : {200u, 238u, 254u, 255u}) {
    std::string path = directory + "/" + std::string(length, 'n');
    EXPECT_TRUE(WriteFileAtomically(path, "x", 1)) << length << " bytes: " << std::strerror(LastWriteError());
    test::WriteText(path, "old");
    EXPECT_TRUE(WriteFileAtomically(path, "new", 3)) << length << " bytes, replacing";
    EXPECT_EQ(test::ReadText(path), "new");
  }
  // One byte past that limit fails with ENAMETOOLONG.
  EXPECT_FALSE(WriteFileAtomically(directory + "/" + std::string(256, 'n'), "x", 1));
  EXPECT_EQ(LastWriteError(), ENAMETOOLONG);
}

TEST(FileReplacement, ADirectoryIsRefusedWithItsReason) {
  std::string directory = FreshDirectory("a-directory");
  EXPECT_FALSE(WriteFileAtomically(directory, "x", 1));
  EXPECT_EQ(LastWriteError(), EISDIR);
  // The refused directory is left as it was.
  EXPECT_TRUE(std::filesystem::is_directory(directory));
}

TEST(FileReplacement, AFullFileSystemKeepsTheOldFileAndSaysWhy) {
  std::string directory = test::ScratchPath("small");
  // A 64 KiB file system; the test is skipped when it cannot be mounted.
  test::SmallFileSystem small(directory, 64 * 1024);
  if (!small.Mounted()) GTEST_SKIP() << small.Reason();
  std::string path = directory + "/file.dat";
  test::WriteText(path, "old content");
  // 256 KiB of content cannot fit in 64 KiB, so the write must fail part way through.
  std::string large(256 * 1024, 'x');
  EXPECT_FALSE(WriteFileAtomically(path, large.data(), large.size()));
  EXPECT_EQ(LastWriteError(), ENOSPC);
  EXPECT_EQ(test::ReadText(path), "old content");
  EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{"file.dat"}) << "temporary file left";
}

TEST(FileReplacement, SameFileIsFoundThroughLinksAndOtherSpellings) {
  std::string directory = FreshDirectory("same");
  test::WriteText(directory + "/a.pcap", "a");
  test::WriteText(directory + "/b.pcap", "a");
  ASSERT_EQ(symlink("a.pcap", (directory + "/soft.pcap").c_str()), 0);
  ASSERT_EQ(link((directory + "/a.pcap").c_str(), (directory + "/hard.pcap").c_str()), 0);
  // The same file spelled with an extra "/./" must match.
  EXPECT_TRUE(IsSameFile(directory + "/a.pcap", directory + "/./a.pcap"));
  EXPECT_TRUE(IsSameFile(directory + "/a.pcap", directory + "/soft.pcap"));
  EXPECT_TRUE(IsSameFile(directory + "/a.pcap", directory + "/hard.pcap"));
  // Equal content alone does not make two files the same.
  EXPECT_FALSE(IsSameFile(directory + "/a.pcap", directory + "/b.pcap"));
  // A path that does not exist matches nothing.
  EXPECT_FALSE(IsSameFile(directory + "/a.pcap", directory + "/missing.pcap"));
}

}  // namespace
}  // namespace zv::platform

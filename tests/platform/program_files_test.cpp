/*
 * Tests the ProgramFiles helpers. ProgramFilePath and ProgramDirectory must name the running test
 * binary. DefaultDataDirectory is taken from XDG_DATA_HOME or HOME, created, and empty on failure.
 * EnvironmentOverride reads the environment of an unprivileged process, and JoinPath joins with
 * one slash. WriteFileAtomically must keep permissions and leave the old file intact on failure.
 * setenv changes the environment of the whole test process, so each test sets every variable it
 * relies on.
 */
#include "platform/file_replacement.h"
#include "platform/program_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

namespace zv::platform {
namespace {

// The mask keeps the permission bits together with setuid, setgid and sticky; if stat fails, the
// expectation records it and the zeroed struct yields 0.
mode_t PermissionBits(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProgramFiles, FindsTheRunningProgram) {
  std::string program = ProgramFilePath();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.front(), '/');
  EXPECT_EQ(std::filesystem::path(program).filename(), "platform_tests");
  EXPECT_EQ(ProgramDirectory(), std::filesystem::path(program).parent_path().string());
  // equivalent compares the files themselves, so the path must lead to the same file as
  // /proc/self/exe.
  EXPECT_TRUE(std::filesystem::equivalent(program, "/proc/self/exe"));
}

TEST(ProgramFiles, DataDirectoryFollowsXdgDataHomeAndIsCreated) {
  std::string base = test::ScratchPath("data-home/nested");
  setenv("XDG_DATA_HOME", base.c_str(), 1);
  // The program's own folder name is appended, and the missing parent "nested" is created with it.
  EXPECT_EQ(DefaultDataDirectory(), base + "/zelvoran");
  EXPECT_TRUE(std::filesystem::is_directory(base + "/zelvoran"));
}

TEST(ProgramFiles, DataDirectoryFallsBackToHomeForARelativeXdgDataHome) {
  // A relative XDG_DATA_HOME is ignored in favour of HOME/.local/share.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("HOME", test::ScratchPath("home").c_str(), 1);
  EXPECT_EQ(DefaultDataDirectory(), test::ScratchPath("home/.local/share/zelvoran"));
  EXPECT_TRUE(std::filesystem::is_directory(test::ScratchPath("home/.local/share/zelvoran")));
}

TEST(ProgramFiles, DataDirectoryIsEmptyWhenItCannotBeCreated) {
  test::WriteText(test::ScratchPath("plain-file"), "x");
  // XDG_DATA_HOME points at a regular file, so no directory can be made beneath it.
  setenv("XDG_DATA_HOME", test::ScratchPath("plain-file").c_str(), 1);
  EXPECT_EQ(DefaultDataDirectory(), "");
}

TEST(ProgramFiles, OverridesComeFromTheEnvironmentOfAnOrdinaryProcess) {
  // Makes the test depend on running unprivileged, which is the case where overrides are taken
  // from the environment.
  ASSERT_FALSE(IsPrivilegedProcess());
  setenv("ZV_TEST_OVERRIDE", "value", 1);
  ASSERT_NE(EnvironmentOverride("ZV_TEST_OVERRIDE"), nullptr);
  EXPECT_STREQ(EnvironmentOverride("ZV_TEST_OVERRIDE"), "value");
  // An unset variable gives nullptr, not an empty string.
  EXPECT_EQ(EnvironmentOverride("ZV_TEST_UNSET_VARIABLE"), nullptr);
}

TEST(ProgramFiles, JoinPathPutsExactlyOneSlashBetween) {
  struct Case {
    const char* directory;
    const char* name;
    const char* joined;
  };
  // Trailing slashes of the directory and leading slashes of the name collapse into one, and ".."
  // is kept as written. An empty directory gives the name alone, and an empty name leaves a
  // trailing slash.
  const Case cases[] = {
      {"/usr/lib", "x.so", "/usr/lib/x.so"},
      {"/usr/lib/", "x.so", "/usr/lib/x.so"},
      {"/usr/lib//", "/x.so", "/usr/lib/x.so"},
      {"/usr/lib", "../plugin/a/a.so", "/usr/lib/../plugin/a/a.so"},
      {"/", "x.so", "/x.so"},
      {"//", "//x.so", "/x.so"},
      {"relative", "x.so", "relative/x.so"},
      {"", "x.so", "x.so"},
      {"/usr", "", "/usr/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.directory, c.name), c.joined) << c.directory << " + " << c.name;
  }
}

TEST(WriteFileAtomically, ReplacesTheWholeContent) {
  std::string directory = test::ScratchPath("atomic");
  std::filesystem::create_directories(directory);
  std::string path = directory + "/file.dat";
  std::string first = "first version, the longer one";
  ASSERT_TRUE(WriteFileAtomically(path, first.data(), first.size()));
  EXPECT_EQ(test::ReadText(path), first);
  // A newly created file gets mode 0644.
  EXPECT_EQ(PermissionBits(path), 0644u);
  ASSERT_TRUE(WriteFileAtomically(path, "second", 6));
  EXPECT_EQ(test::ReadText(path), "second");
  // Zero bytes give an empty file rather than a failure.
  ASSERT_TRUE(WriteFileAtomically(path, "", 0));
  EXPECT_EQ(test::ReadText(path), "");
  // After three replacements only the file itself remains, with no temporary files.
  EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{"file.dat"});
}

TEST(WriteFileAtomically, KeepsThePermissionsOfTheReplacedFile) {
  std::string path = test::ScratchPath("private.dat");
  test::WriteText(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(WriteFileAtomically(path, "new", 3));
  EXPECT_EQ(PermissionBits(path), 0600u);
}

TEST(WriteFileAtomically, FailsWithoutTouchingTheOldFileWhenTheDiskIsFull) {
  std::string directory = test::ScratchPath("full");
  std::filesystem::create_directories(directory);
  std::string path = directory + "/file.dat";
  test::WriteText(path, "old content");
  std::string large(64 * 1024, 'x');
  {
    // The limit lasts only for this scope, so the old content can be read back afterwards.
    test::FileSizeLimit limit(1024);  // writes past 1 KiB fail as on a full disk
    EXPECT_FALSE(WriteFileAtomically(path, large.data(), large.size()));
  }
  EXPECT_EQ(test::ReadText(path), "old content");
  EXPECT_EQ(DirectoryEntries(directory), std::vector<std::string>{"file.dat"}) << "temporary file left";
}

TEST(WriteFileAtomically, FailsWhenTheDirectoryIsMissing) {
  // The parent directory does not exist.
  EXPECT_FALSE(WriteFileAtomically(test::ScratchPath("missing/file.dat"), "x", 1));
  test::WriteText(test::ScratchPath("not-a-directory"), "x");
  // The parent path is a regular file, not a directory.
  EXPECT_FALSE(WriteFileAtomically(test::ScratchPath("not-a-directory/file.dat"), "x", 1));
}

}  // namespace
}  // namespace zv::platform

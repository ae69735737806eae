/*
 * Tests how the settings store, through the SettingsStoreTest fixture, handles a bad file at
 * path_. Text that does not parse is renamed to path_.bad with one warning naming both paths, and
 * the store starts empty; the next change writes a fresh file. A file that cannot be set aside or
 * read is never overwritten, and changes fail. Non-regular files are reported once and never read,
 * moved or replaced. An oversized file is refused and kept, a linked file is written where it
 * lies, and the warning handler may call back into the store.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/settings_file.h"
#include "tests/platform/settings_test_fixture.h"

namespace zv::settings {
namespace {

struct MalformedCase {
  const char* name;
  std::string text;
};

// Each text fails to parse in its own way; NulByte and Utf16 are built with explicit lengths so
// that their zero bytes stay in the string.
const MalformedCase kMalformedCases[] = {
    {"Garbage", "this is not a settings file\n"},
    {"MissingHeader", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"a\"=\"b\"\n"},
    {"OtherHeader", "Windows Registry Editor Version 5.00\n\n[K]\n"},
    {"BadEscape", "REGEDIT4\n\n[K]\n\"a\"=\"c:\\temp\"\n"},
    {"ValueBeforeAnyKey", "REGEDIT4\n\n\"a\"=\"b\"\n[K]\n"},
    {"BadDwordDigit", "REGEDIT4\n\n[K]\n\"a\"=dword:0000000g\n"},
    {"ShortDword", "REGEDIT4\n\n[K]\n\"a\"=dword:10\n"},
    {"LongDword", "REGEDIT4\n\n[K]\n\"a\"=dword:000000010\n"},
    {"UnterminatedText", "REGEDIT4\n\n[K]\n\"a\"=\"b\n"},
    {"UnterminatedName", "REGEDIT4\n\n[K]\n\"a=\"b\"\n"},
    {"TextFollowedByMore", "REGEDIT4\n\n[K]\n\"a\"=\"b\" ; note\n"},
    {"OtherValueType", "REGEDIT4\n\n[K]\n\"a\"=hex:01,02\n"},
    {"EmptyKeyName", "REGEDIT4\n\n[K\\\\L]\n"},
    {"UnclosedKey", "REGEDIT4\n\n[K\n"},
    {"NulByte", std::string("REGEDIT4\n\n[K]\n\"a\"=\"b\0c\"\n", 22)},
    {"Utf16", std::string("\xff\xfeR\0E\0G\0", 8)},
    {"BadLineAfterGoodOnes", "REGEDIT4\n\n[K]\n\"good\"=\"1\"\n\"bad\"=\n"},
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedFileTest : public SettingsStoreTest,
                          public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFileTest, IsSetAsideAndTheStoreStartsEmpty) {
  const std::string& original = GetParam().text;
  test::WriteText(path_, original);

  // The first call reads the file; all three see an empty store.
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_EQ(ReadString("K", "good"), std::nullopt);
  EXPECT_TRUE(SubkeyNames("HKEY_LOCAL_MACHINE").empty());

  // Three calls give exactly one warning, because the file is set aside on the first.
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("\"" + path_ + "\""), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find("\"" + path_ + ".bad\""), std::string::npos) << warnings_[0];
  // The .bad file holds the original bytes unchanged, and nothing is left at path_.
  EXPECT_EQ(test::ReadText(path_ + ".bad"), original);
  EXPECT_FALSE(test::FileExists(path_));

  ASSERT_TRUE(CreateKey("K"));
  ASSERT_TRUE(WriteDword("K", "fresh", 1));
  // The fresh file holds only the new key, with the dword written as eight hex digits.
  EXPECT_EQ(test::ReadText(path_), "REGEDIT4\n\n[K]\n\"fresh\"=dword:00000001\n");
  EXPECT_EQ(test::ReadText(path_ + ".bad"), original);
  // Writing the fresh file adds no warning.
  EXPECT_EQ(warnings_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedFileTest, testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AFileSpoiledWhileRunningIsSetAsideOnTheNextRead) {
  ASSERT_TRUE(CreateKey("K"));
  // An older .bad file already stands in the way.
  test::WriteText(path_ + ".bad", "an older bad file");
  // The file is spoiled after the store has written it; the next call rereads it.
  WriteAsAnotherProcess("spoiled\n");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(test::ReadText(path_ + ".bad"), "spoiled\n") << "the older .bad file is replaced";
}

TEST_F(SettingsStoreTest, AChangeFindingASpoiledFileSetsItAsideFirst) {
  ASSERT_TRUE(CreateKey("K"));
  WriteAsAnotherProcess("spoiled\n");
  // The delete fails because the reread file no longer holds K.
  EXPECT_FALSE(DeleteKey("K")) << "the key went with the spoiled file";
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(test::ReadText(path_ + ".bad"), "spoiled\n");
  EXPECT_TRUE(CreateKey("K"));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeSetAsideIsNeverOverwritten) {
  // A non-empty directory at the .bad path makes the rename fail.
  std::filesystem::create_directories(path_ + ".bad/occupied");  // rename onto it fails
  test::WriteText(path_, "spoiled\n");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(CreateKey("K"));
  EXPECT_FALSE(KeyExists("K"));
  // Three calls, yet only one warning.
  ASSERT_EQ(warnings_.size(), 1u) << "reported once, not on every call";
  EXPECT_NE(warnings_[0].find("could not be renamed"), std::string::npos) << warnings_[0];
  // The spoiled file is still there, neither replaced nor removed.
  EXPECT_EQ(test::ReadText(path_), "spoiled\n");

  std::filesystem::remove_all(path_ + ".bad");
  // Once the obstacle is gone, the next change tries the rename again, succeeds and warns a second
  // time.
  EXPECT_TRUE(CreateKey("K")) << "a change tries again to set the file aside";
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_NE(warnings_[1].find("renamed to"), std::string::npos) << warnings_[1];
  EXPECT_EQ(test::ReadText(path_ + ".bad"), "spoiled\n");
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsNeverOverwritten) {
  // A directory at the store's path cannot be read as a file.
  std::filesystem::create_directories(path_);  // a directory cannot be read as a file
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(CreateKey("K"));
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

// An empty file is a valid empty store: no warning and no .bad file.
TEST_F(SettingsStoreTest, AnEmptyFileIsAnEmptyStore) {
  test::WriteText(path_, "");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_TRUE(warnings_.empty());
  ASSERT_TRUE(CreateKey("K"));
  EXPECT_EQ(test::ReadText(path_), "REGEDIT4\n\n[K]\n");
  EXPECT_FALSE(test::FileExists(path_ + ".bad"));
}

// What stands at the store's path instead of a regular file; false when it cannot be made.
using NotRegularMaker = bool (*)(const std::string& path);

struct NotRegularCase {
  const char* name;
  NotRegularMaker make;
  mode_t type;
};

// Each entry makes a different non-regular file at the path and names the file type expected to
// remain there.
const NotRegularCase kNotRegularCases[] = {
    {"Fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }, S_IFIFO},
    {"NullDevice", [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     S_IFCHR},
    {"ZeroDevice", [](const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0; },
     S_IFCHR},
};

void PrintTo(const NotRegularCase& c, std::ostream* out) { *out << c.name; }

class NotRegularFileTest : public SettingsStoreTest, public testing::WithParamInterface<NotRegularCase> {};

// A FIFO would block the read, /dev/zero would never end, and renaming a device aside
// would take it away from every other program.
TEST_P(NotRegularFileTest, IsReportedOnceNeverReadBlockingNeverMovedNeverReplaced) {
  // errno comes from the failed mkfifo or mknod.
  if (!GetParam().make(path_)) GTEST_SKIP() << "cannot make it (devices need root): " << std::strerror(errno);
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(CreateKey("K"));
  EXPECT_FALSE(WriteDword("K", "v", 1));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("not a regular file"), std::string::npos) << warnings_[0];
  struct stat info;
  ASSERT_EQ(lstat(path_.c_str(), &info), 0);
  // The node at the path keeps its type, so it was not replaced by a regular file.
  EXPECT_EQ(info.st_mode & S_IFMT, GetParam().type);
  EXPECT_FALSE(test::FileExists(path_ + ".bad"));
  // Neither a .bad nor a .lock file appears beside it.
  EXPECT_FALSE(test::FileExists(path_ + ".lock"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NotRegularFileTest, testing::ValuesIn(kNotRegularCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AFileLargerThanTheLimitIsRefusedAndKept) {
  {
    std::ofstream out(path_);
    out << "REGEDIT4\n";
  }
  // truncate makes the file one byte longer than the limit without writing the data.
  ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(kMaxSettingsFileSize) + 1), 0);  // sparse
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(CreateKey("K"));
  ASSERT_EQ(warnings_.size(), 1u);
  // The warning names the limit, 64 MiB.
  EXPECT_NE(warnings_[0].find("larger than 64 MiB"), std::string::npos) << warnings_[0];
  // The size is unchanged, so the file was neither rewritten nor cut.
  EXPECT_EQ(std::filesystem::file_size(path_), kMaxSettingsFileSize + 1);
}

TEST_F(SettingsStoreTest, ALinkedFileIsReplacedWhereItLiesAndTheLinkStays) {
  std::string real = test::ScratchPath("real-registry.reg");
  test::WriteText(real, "REGEDIT4\n\n[K]\n");
  std::filesystem::remove(real + ".lock");
  // path_ becomes a symlink to the real file.
  ASSERT_EQ(symlink(real.c_str(), path_.c_str()), 0);
  ASSERT_TRUE(WriteDword("K", "v", 7));
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  // The write lands in the real file, and the link at path_ stays a link.
  EXPECT_EQ(test::ReadText(real), "REGEDIT4\n\n[K]\n\"v\"=dword:00000007\n");
  std::filesystem::remove(path_);
}

TEST_F(SettingsStoreTest, TheWarningHandlerMayUseTheStore) {
  bool keyExistedInHandler = true;
  // The handler calls KeyExists from inside the warning; by then the store must already be usable
  // and empty.
  SetWarningHandler([&](const std::string&) { keyExistedInHandler = KeyExists("K"); });
  test::WriteText(path_, "spoiled\n");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(keyExistedInHandler);
}

}  // namespace
}  // namespace zv::settings

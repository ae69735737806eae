/*
 * Exercises a settings store that keeps a tree of keys, each holding named text and dword values,
 * in a REGEDIT4 text file whose path comes from the environment. The fixture gives every test an
 * empty scratch file and collects warnings. ResetForTesting drops what the store holds in memory,
 * so checks made after it prove what was really written to the file. The tests cover escaping and
 * the exact file text, case-insensitive names, value types, key limits, failed writes, and changes
 * made by other processes, and check that concurrent writers lose no updates.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/reg_file_format.h"
#include "tests/platform/settings_test_fixture.h"
#include "tests/support/file_size_limit.h"

namespace zv::settings {
namespace {

using Strings = std::vector<std::string>;

// Names and values picked to strain the file format: backslashes, quotes, escapes next to each
// other, multibyte UTF-8, an empty value, and a name that holds the format's own quote, backslash,
// '=' and bracket characters.
struct TextCase {
  const char* name;
  std::string value;
};

const TextCase kTextCases[] = {
    {"MainPath", "/home/ann/.local/share/zelvoran"},
    {"Backslashes", "C:\\Program Files\\Zelvoran\\"},
    {"Quotes", "say \"hi\""},
    {"Escapes next to each other", "\\\"\\\\\"\"\\"},
    {"Utf8", "\xc3\x85ngstr\xc3\xb6m \xe2\x82\xac \xf0\x9f\x98\x80"},
    {"Empty", ""},
    {"Name \"with\" \\ and = [x]", "v"},
};

struct DwordCase {
  const char* name;
  uint32_t value;
};

// 0 and 0xFFFFFFFF are the two ends of the 32-bit range; 10 checks lowercase hex, written as
// dword:0000000a in WritesTheExpectedText.
const DwordCase kDwordCases[] = {{"Zero", 0}, {"Ten", 10}, {"Largest", 0xFFFFFFFFu}};

// Used both before and after ResetForTesting, so the same checks cover the values held in memory
// and the values parsed back from the file; streaming the name labels a failing case.
void ExpectAllCasesStored() {
  for (const TextCase& c : kTextCases) EXPECT_EQ(ReadString(kProductKey, c.name), c.value) << c.name;
  for (const DwordCase& c : kDwordCases) EXPECT_EQ(ReadDword(kProductKey, c.name), c.value) << c.name;
}

TEST_F(SettingsStoreTest, StoresTextsAndDwordsAndReadsThemBackFromTheFile) {
  ASSERT_TRUE(CreateKey(kProductKey));
  for (const TextCase& c : kTextCases) ASSERT_TRUE(WriteString(kProductKey, c.name, c.value)) << c.name;
  for (const DwordCase& c : kDwordCases) ASSERT_TRUE(WriteDword(kProductKey, c.name, c.value)) << c.name;
  ExpectAllCasesStored();
  // Taken before the reset so the order of names after reparsing can be compared with the order in
  // memory.
  Strings names = ValueNames(kProductKey);

  ResetForTesting();
  ExpectAllCasesStored();
  EXPECT_EQ(ValueNames(kProductKey), names);
  // A parse problem after the reset would show up here through the fixture's warning handler.
  EXPECT_TRUE(warnings_.empty());
}

// Only the settings key is created, yet each ancestor gets its own section, parents before
// children and each followed by a blank line. Strings escape backslash and quote; dwords are eight
// lowercase hex digits, so 10 becomes 0000000a.
TEST_F(SettingsStoreTest, WritesTheExpectedText) {
  std::string settingsKey = std::string(kProductKey) + "\\settings";
  ASSERT_TRUE(CreateKey(settingsKey));
  ASSERT_TRUE(WriteString(kProductKey, "MainPath", "C:\\Zelvoran \"1\""));
  ASSERT_TRUE(WriteDword(kProductKey, "MaxMemoryUsage", 10));
  ASSERT_TRUE(WriteDword(settingsKey, "Left", 0xFFFFFFFFu));
  // The value C:\Zelvoran "1" appears in the file as "C:\\Zelvoran \"1\"", and every backslash is
  // doubled again in this C++ literal.
  EXPECT_EQ(test::ReadText(path_),
            "REGEDIT4\n"
            "\n"
            "[HKEY_LOCAL_MACHINE]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor]\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran]\n"
            "\"MainPath\"=\"C:\\\\Zelvoran \\\"1\\\"\"\n"
            "\"MaxMemoryUsage\"=dword:0000000a\n"
            "\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran\\settings]\n"
            "\"Left\"=dword:ffffffff\n");
}

// Key paths and value names match without regard to case, and the spelling stored first is kept:
// MAINPATH overwrites the value but the name stays MainPath, and creating "software" leaves the
// SOFTWARE subkey as it is.
TEST_F(SettingsStoreTest, NamesDifferingOnlyInCaseAreTheSame) {
  ASSERT_TRUE(CreateKey(kProductKey));
  ASSERT_TRUE(WriteString(kProductKey, "MainPath", "first"));
  ASSERT_TRUE(WriteString("hkey_local_machine\\software\\TALVENOR\\zelvoran", "MAINPATH", "second"));
  EXPECT_EQ(ReadString(kProductKey, "mainpath"), "second");
  EXPECT_EQ(ValueNames(kProductKey), Strings{"MainPath"});
  ASSERT_TRUE(CreateKey("HKEY_LOCAL_MACHINE\\software"));
  EXPECT_EQ(SubkeyNames("HKEY_LOCAL_MACHINE"), Strings{"SOFTWARE"});
  EXPECT_TRUE(KeyExists("Hkey_Local_Machine\\Software\\Talvenor\\ZELVORAN"));
}

// A name holds one value of one type. Reading it as the other type gives nullopt rather than a
// conversion, and rewriting A as a dword changes its type while keeping its position among the
// names.
TEST_F(SettingsStoreTest, ValuesHaveOneTypeAtATime) {
  ASSERT_TRUE(CreateKey(kProductKey));
  ASSERT_TRUE(WriteString(kProductKey, "A", "text"));
  ASSERT_TRUE(WriteDword(kProductKey, "B", 5));
  EXPECT_EQ(ReadDword(kProductKey, "A"), std::nullopt);
  EXPECT_EQ(ReadString(kProductKey, "B"), std::nullopt);
  ASSERT_TRUE(WriteDword(kProductKey, "A", 7));
  EXPECT_EQ(ReadDword(kProductKey, "A"), 7u);
  EXPECT_EQ(ReadString(kProductKey, "A"), std::nullopt);
  EXPECT_EQ(ValueNames(kProductKey), (Strings{"A", "B"})) << "a replaced value keeps its place";
}

// CreateKey makes any missing ancestors. Subkeys are listed in creation order, not sorted.
// DeleteKey removes a whole subtree but leaves its parent in place, and the parent is still there
// after the file is reparsed.
TEST_F(SettingsStoreTest, CreatesListsAndDeletesKeys) {
  ASSERT_TRUE(CreateKey("Root\\Product\\opt_list"));
  EXPECT_TRUE(KeyExists("Root"));
  EXPECT_TRUE(KeyExists("Root\\Product"));
  ASSERT_TRUE(CreateKey("Root\\Product\\settings"));
  ASSERT_TRUE(CreateKey("Root\\Product\\Alpha"));
  // ALPHA matches the existing Alpha, so no second key appears in the list checked next.
  EXPECT_TRUE(CreateKey("Root\\Product\\ALPHA")) << "an existing key counts as created";
  EXPECT_EQ(SubkeyNames("Root\\Product"), (Strings{"opt_list", "settings", "Alpha"}));
  ASSERT_TRUE(WriteString("Root\\Product\\opt_list", "1", "/a.zvo"));
  ASSERT_TRUE(WriteString("Root\\Product\\opt_list", "2", "/b.zvo"));
  EXPECT_EQ(ValueNames("Root\\Product\\opt_list"), (Strings{"1", "2"}));

  EXPECT_TRUE(DeleteValue("Root\\Product\\opt_list", "1"));
  EXPECT_FALSE(DeleteValue("Root\\Product\\opt_list", "1")) << "deleting a missing value fails";
  EXPECT_EQ(ValueNames("Root\\Product\\opt_list"), Strings{"2"});

  // Deleting Product also removes its subkey opt_list.
  EXPECT_TRUE(DeleteKey("Root\\Product"));
  EXPECT_FALSE(KeyExists("Root\\Product\\opt_list"));
  EXPECT_FALSE(DeleteKey("Root\\Product")) << "deleting a missing key fails";
  EXPECT_TRUE(SubkeyNames("Root").empty());
  ResetForTesting();
  EXPECT_TRUE(KeyExists("Root"));
  EXPECT_FALSE(KeyExists("Root\\Product"));
}

// Queries on a missing key return nullopt or empty lists and do not create the file. Once the file
// exists, probing a missing subkey leaves its text unchanged byte for byte.
TEST_F(SettingsStoreTest, ReadingNeverCreatesKeys) {
  EXPECT_FALSE(KeyExists(kProductKey));
  EXPECT_EQ(ReadString(kProductKey, "MainPath"), std::nullopt);
  EXPECT_EQ(ReadDword(kProductKey, "MaxMemoryUsage"), std::nullopt);
  EXPECT_TRUE(SubkeyNames(kProductKey).empty());
  EXPECT_TRUE(ValueNames(kProductKey).empty());
  EXPECT_FALSE(test::FileExists(path_));

  ASSERT_TRUE(CreateKey(kProductKey));
  std::string before = test::ReadText(path_);
  std::string layoutKey = std::string(kProductKey) + "\\settings";
  EXPECT_FALSE(KeyExists(layoutKey));
  EXPECT_EQ(ReadDword(layoutKey, "Left"), std::nullopt);
  EXPECT_TRUE(SubkeyNames(layoutKey).empty());
  EXPECT_FALSE(KeyExists(layoutKey));
  EXPECT_EQ(test::ReadText(path_), before);
}

// Writes and deletes need an existing key; only CreateKey makes one here.
TEST_F(SettingsStoreTest, WritesToAMissingKeyFailWithoutCreatingIt) {
  EXPECT_FALSE(WriteString(kProductKey, "MainPath", "/x"));
  EXPECT_FALSE(WriteDword(kProductKey, "MaxMemoryUsage", 1));
  EXPECT_FALSE(DeleteValue(kProductKey, "MainPath"));
  EXPECT_FALSE(KeyExists(kProductKey));
}

// Refused key paths: empty, with a leading, trailing or doubled backslash, or with a line break.
// Refused values: an empty value name, a line break in a name or value, and a NUL byte. A refused
// write leaves no value behind.
TEST_F(SettingsStoreTest, RefusesWhatTheFileCannotHold) {
  for (const char* path : {"", "A\\", "\\A", "A\\\\B", "A\nB", "A\rB"}) {
    EXPECT_FALSE(CreateKey(path)) << path;
    EXPECT_FALSE(KeyExists(path)) << path;
  }
  ASSERT_TRUE(CreateKey("A"));
  EXPECT_FALSE(WriteString("A", "", "empty name"));
  EXPECT_FALSE(WriteString("A", "line\nbreak", "x"));
  EXPECT_FALSE(WriteString("A", "Text", "line\nbreak"));
  EXPECT_FALSE(WriteString("A", "Text", "carriage\rreturn"));
  // The explicit length of 8 keeps the embedded NUL inside the string instead of ending it.
  EXPECT_FALSE(WriteString("A", "Text", std::string("nul\0byte", 8)));
  EXPECT_TRUE(ValueNames("A").empty());

  // Starts with one level; the loop adds 511 more, so deep has exactly 512 components.
  std::string deep = "K";
  for (int level = 2; level <= 512; ++level) deep += "\\K";
  EXPECT_TRUE(CreateKey(deep)) << "512 levels are allowed";
  EXPECT_FALSE(CreateKey(deep + "\\K")) << "513 levels are not";
  // Reading the key back after the reset shows that the 512-level path was written to the file and
  // parsed again.
  ResetForTesting();
  EXPECT_TRUE(KeyExists(deep));
}

// The file size is capped at its current length plus 16 bytes, so neither a 4096-byte value nor a
// 4096-byte name fits. Both writes must fail and leave the file text, the value held in memory and
// the name order as they were. No temporary "registry.reg." file may remain; only the lock file is
// allowed.
TEST_F(SettingsStoreTest, AFailedWriteKeepsTheFileAndTheStore) {
  ASSERT_TRUE(CreateKey(kProductKey));
  ASSERT_TRUE(WriteString(kProductKey, "MainPath", "/old"));
  std::string before = test::ReadText(path_);
  {
    test::FileSizeLimit limit(before.size() + 16);
    EXPECT_FALSE(WriteString(kProductKey, "MainPath", std::string(4096, 'n')));
    EXPECT_FALSE(WriteDword(kProductKey, std::string(4096, 'd'), 1));
  }
  EXPECT_EQ(test::ReadText(path_), before);
  EXPECT_EQ(ReadString(kProductKey, "MainPath"), "/old");
  EXPECT_EQ(ValueNames(kProductKey), Strings{"MainPath"});
  ResetForTesting();
  EXPECT_EQ(ReadString(kProductKey, "MainPath"), "/old");
  for (const auto& entry : std::filesystem::directory_iterator(test::ScratchDirectory())) {
    std::string name = entry.path().filename().string();
    // rfind(prefix, 0) != 0 means the name does not start with the prefix.
    EXPECT_TRUE(name.rfind("registry.reg.", 0) != 0 || name == "registry.reg.lock")
        << "temporary file left: " << name;
  }
}

// The store path points inside a regular file, so its directory cannot exist. CreateKey fails
// without warnings and without touching that file.
TEST_F(SettingsStoreTest, AnUnusableLocationFailsEveryChange) {
  test::WriteText(test::ScratchPath("plain-file"), "not a directory");
  setenv("ZELVORAN_REGISTRY", test::ScratchPath("plain-file/registry.reg").c_str(), 1);
  EXPECT_FALSE(CreateKey(kProductKey));
  EXPECT_FALSE(KeyExists(kProductKey));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(test::ReadText(test::ScratchPath("plain-file")), "not a directory");
}

// The whole directory chain is missing; a read leaves it absent, and the first write creates every
// level.
TEST_F(SettingsStoreTest, CreatesTheDirectoryWhenWriting) {
  std::filesystem::remove_all(test::ScratchPath("new"));
  std::string nested = test::ScratchPath("new/dir/registry.reg");
  setenv("ZELVORAN_REGISTRY", nested.c_str(), 1);
  EXPECT_FALSE(KeyExists(kProductKey));
  EXPECT_FALSE(test::FileExists(test::ScratchPath("new"))) << "reading creates nothing";
  ASSERT_TRUE(CreateKey(kProductKey));
  EXPECT_TRUE(test::FileExists(nested));
}

// Precedence as shown: a non-empty ZELVORAN_REGISTRY; else an absolute XDG_CONFIG_HOME followed by
// zelvoran/registry.reg; else HOME/.config/zelvoran/registry.reg. A relative XDG_CONFIG_HOME and
// an empty ZELVORAN_REGISTRY are ignored.
TEST_F(SettingsStoreTest, StorePathFollowsTheEnvironment) {
  EXPECT_EQ(StorePath(), path_);
  unsetenv("ZELVORAN_REGISTRY");
  setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
  EXPECT_EQ(StorePath(), "/xdg/config/zelvoran/registry.reg");
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(StorePath(), "/home/ann/.config/zelvoran/registry.reg");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(StorePath(), "/home/ann/.config/zelvoran/registry.reg");
  setenv("ZELVORAN_REGISTRY", "", 1);
  EXPECT_EQ(StorePath(), "/home/ann/.config/zelvoran/registry.reg");
}

// The store picks up outside changes on its next read: a file renamed over its own, a rewrite of
// the same file, and removal, after which the store is empty. None of these produces a warning.
TEST_F(SettingsStoreTest, SeesChangesMadeByAnotherProcess) {
  ASSERT_TRUE(CreateKey(kProductKey));
  ASSERT_TRUE(WriteString(kProductKey, "MainPath", "/mine"));
  WriteAsAnotherProcess(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran]\n"
      "\"MainPath\"=\"/theirs\"\n\"MaxMemoryUsage\"=dword:00100000\n");
  EXPECT_EQ(ReadString(kProductKey, "MainPath"), "/theirs");

  // Unlike WriteAsAnotherProcess, this rewrites the existing file instead of renaming a new one
  // over it, and the store must still notice.
  test::WriteText(path_, "REGEDIT4\n\n[Other]\n");  // edited in place
  EXPECT_FALSE(KeyExists(kProductKey));
  EXPECT_TRUE(KeyExists("Other"));

  std::filesystem::remove(path_);
  EXPECT_FALSE(KeyExists("Other"));
  EXPECT_TRUE(warnings_.empty());
}

// A change is applied on top of the file's current text, not the store's older copy, so the other
// process's MainPath survives next to the new dword.
TEST_F(SettingsStoreTest, AChangeKeepsWhatAnotherProcessWroteMeanwhile) {
  ASSERT_TRUE(CreateKey(kProductKey));
  ASSERT_TRUE(WriteString(kProductKey, "MainPath", "/mine"));
  WriteAsAnotherProcess(
      "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvenor\\Zelvoran]\n"
      "\"MainPath\"=\"/theirs\"\n");
  ASSERT_TRUE(WriteDword(kProductKey, "MaxMemoryUsage", 7));
  ResetForTesting();
  EXPECT_EQ(ReadString(kProductKey, "MainPath"), "/theirs");
  EXPECT_EQ(ReadDword(kProductKey, "MaxMemoryUsage"), 7u);
}

// Writes `count` values named <prefix><n> one change at a time.
void WriteNumberedValues(const std::string& prefix, int count) {
  // Results are ignored; the concurrency tests count the names afterwards instead.
  for (int n = 0; n < count; ++n) WriteDword(kProductKey, prefix + std::to_string(n), n);
}

// Parent and forked child each write 25 distinct names to the same file; finding all 50 means no
// process overwrote the other's changes. The child leaves through _exit so it skips exit handlers
// and gtest's own shutdown.
TEST_F(SettingsStoreTest, ConcurrentProcessesLoseNoChanges) {
  ASSERT_TRUE(CreateKey(kProductKey));
  constexpr int kPerWriter = 25;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteNumberedValues("child", kPerWriter);
    _exit(0);
  }
  WriteNumberedValues("parent", kPerWriter);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ValueNames(kProductKey).size(), 2u * kPerWriter);
}

// Two threads in one process write 20 names each; thread19 is the last value the other thread
// writes.
TEST_F(SettingsStoreTest, ConcurrentThreadsLoseNoChanges) {
  ASSERT_TRUE(CreateKey(kProductKey));
  constexpr int kPerWriter = 20;
  std::thread other(WriteNumberedValues, "thread", kPerWriter);
  WriteNumberedValues("main", kPerWriter);
  other.join();
  EXPECT_EQ(ValueNames(kProductKey).size(), 2u * kPerWriter);
  EXPECT_EQ(ReadDword(kProductKey, "thread19"), 19u);
}

}  // namespace
}  // namespace zv::settings

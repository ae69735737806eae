// The profile list: building it from the settings store, selecting, creating, deleting,
// renaming, restoring, saving and exporting profiles.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/status.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/profiles/factory_profile.h"
#include "engine/profiles/profile_actions.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_list.h"
#include "engine/profiles/profile_name.h"
#include "engine/profiles/profile_startup.h"
#include "engine/profiles/rule_tree.h"
#include "platform/program_files.h"
#include "platform/settings_store.h"
#include "platform/time_utils.h"
#include "tests/engine/profiles/rule_builders.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// Each test gets an engine started with the delivered protocols. Every message the engine would
// show is recorded here as "caption: text" instead of being displayed. TearDown removes the hook
// and the installed rule tree so neither carries over into the next test.
class ProfileList : public testing::Test {
 protected:
  void SetUp() override {
    StartEngineWithProtocols(DeliveredProtocolTraits());
    // The hook answers true to every message. `CreationFailuresAreReportedAndCreateNothing`
    // compares messages_ against strings such as "ERROR: Please select existing profile!", built
    // as caption + ": " + text.
    SetMessageHook([this](MessageKind, const std::string& caption, const std::string& text) {
      messages_.push_back(caption + ": " + text);
      return true;
    });
  }
  void TearDown() override {
    SetMessageHook(nullptr);
    InstallRuleTree(nullptr);
  }

  // Profile files of the list live in MainPath(). For example, Default's entry is expected at
  // DataPath("default.zvo") even when no such file was written.
  static std::string DataPath(const std::string& name) { return platform::JoinPath(MainPath(), name); }

  // A profile file holding the current settings with a distinct IP colour and a name.
  static std::string WriteProfile(const std::string& fileName, const std::string& name, DWORD ipColour,
                                  WORD revision = kProfileRevision) {
    // The live IP record's colour is what BuildProfileBytes serialises. Tests later read it back
    // to tell which file was loaded. The call also leaves that colour set in the running engine,
    // so a test that needs a clean value must reset it afterwards.
    ProtocolRecord(Protocol("IP"))->Attributes.TextColor = ipColour;
    std::vector<BYTE> file = BuildProfileBytes();
    PROFILE_HEADER header;
    ReadProfileHeader(file, &header);
    // Only the revision differs from what the current settings produce.
    // `StoredPathsAreListedWhenTheirFilesReadAsProfiles` passes 6 here to show that such a file is
    // still listed.
    header.Revision = revision;
    // The header with the changed revision is written back through SealProfile before the name
    // block is set.
    SealProfile(file, header);
    SetProfileNameBlock(file, name);
    std::string path = DataPath(fileName);
    WriteBytes(path, file);
    return path;
  }

  // Tests give each file a distinct colour (Default 1, A 2, B 3 in ListThreeProfiles), so this
  // value shows which profile's settings are active.
  static DWORD IpColour() { return ProtocolRecord(Protocol("IP"))->Attributes.TextColor; }

  // The key is created before any value is written. An ASSERT failure inside this void helper
  // returns from the helper only; gtest still marks the test as failed.
  static void StorePaths(const std::vector<std::pair<std::string, std::string>>& values) {
    ASSERT_TRUE(settings::CreateKey(ProfileListKey()));
    for (const auto& [name, path] : values) ASSERT_TRUE(settings::WriteString(ProfileListKey(), name, path));
  }

  static std::vector<std::string> StoredValueNames() { return settings::ValueNames(ProfileListKey()); }

  // Entry names in list order; entry 0 is always Default in these tests.
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const ZELVORAN_OPTION_LIST& entry : ::ProfileList()) names.push_back(entry.ProfileName);
    return names;
  }

  // Default (IP colour 1), A (2), B (3) listed; "Default" current.
  void ListThreeProfiles() {
    // The last WriteProfile call leaves the live colour at 3. PsLoadProfiles then loads
    // default.zvo, so colour 1 is active afterwards with entry 0 current.
    WriteProfile(kDefaultProfileFileName, "Default", 1);
    std::string a = WriteProfile("a.zvo", "A", 2);
    std::string b = WriteProfile("b.zvo", "B", 3);
    // Value names "1" and "2" map to list entries 1 and 2, in that order.
    StorePaths({{"1", a}, {"2", b}});
    ASSERT_EQ(PsLoadProfiles(), PS_SUCCESS);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Default", "A", "B"}));
  }

  std::vector<std::string> messages_;
};

// No default file exists here, yet the list still holds Default at DataPath("default.zvo") and
// makes index 0 current.
TEST_F(ProfileList, WithoutStoredPathsOnlyDefaultIsListed) {
  BuildProfileList();
  ASSERT_EQ(::ProfileList().size(), 1u);
  EXPECT_EQ(::ProfileList()[0].ProfileName, "Default");
  EXPECT_EQ(::ProfileList()[0].ProfilePath, DataPath("default.zvo"));
  EXPECT_EQ(CurrentProfile(), 0u);
}

// A missing file (value "2") and a text file (value "3") are skipped, but reading continues. A
// file without a name block is listed as "no name". Value "6" is absent, so value "7" is never
// read and "After a gap" is not listed. None of the six stored values is removed while the list is
// built.
TEST_F(ProfileList, StoredPathsAreListedWhenTheirFilesReadAsProfiles) {
  std::string a = WriteProfile("a.zvo", "A", 2);
  std::string newer = WriteProfile("newer.zvo", "Newer revision", 2, 6);
  std::string unnamed = DataPath("unnamed.zvo");
  WriteBytes(unnamed, BuildProfileBytes());
  std::string text = DataPath("text.zvo");
  WriteText(text, "no profile");
  std::string afterGap = WriteProfile("gap.zvo", "After a gap", 2);
  StorePaths({{"1", a}, {"2", DataPath("missing.zvo")}, {"3", text}, {"4", newer}, {"5", unnamed}, {"7", afterGap}});
  BuildProfileList();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "A", "Newer revision", "no name"}));
  EXPECT_EQ(::ProfileList()[1].ProfilePath, a);
  EXPECT_EQ(StoredValueNames().size(), 6u) << "values of unreadable files stay until the list is saved";
}

// The middle value is "/" plus 1023 characters, 1024 in all. It ends the reading, so value "3" is
// not listed even though it points to the same good file as value "1".
TEST_F(ProfileList, ReadingStopsAtAValueLongerThan1023Characters) {
  std::string a = WriteProfile("a.zvo", "A", 2);
  StorePaths({{"1", a}, {"2", "/" + std::string(1023, 'x')}, {"3", a}});
  BuildProfileList();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "A"}));
}

// Without default.zvo, start-up fails but still lists Default as current, and the live colour 5 is
// untouched.
TEST_F(ProfileList, StartUpKeepsEmptySettingsWithoutDefaultFile) {
  ProtocolRecord(Protocol("IP"))->Attributes.TextColor = 5;
  EXPECT_EQ(PsLoadProfiles(), PS_FAILURE);
  EXPECT_EQ(Names(), std::vector<std::string>{"Default"});
  EXPECT_EQ(CurrentProfile(), 0u);
  EXPECT_EQ(IpColour(), 5u) << "nothing was loaded";
  WriteProfile(kDefaultProfileFileName, "ignored", 9);
  ProtocolRecord(Protocol("IP"))->Attributes.TextColor = 0;
  EXPECT_EQ(PsLoadProfiles(), PS_SUCCESS);
  EXPECT_EQ(IpColour(), 9u);
  EXPECT_EQ(Names(), std::vector<std::string>{"Default"}) << "entry 0 keeps its name";
}

// Selecting entry 2 loads b.zvo (colour 3). Index 3 equals the list size and fails. After a.zvo is
// overwritten with text, selecting 1 fails, and both the current index and the live settings stay
// those of B.
TEST_F(ProfileList, SelectingLoadsOrLeavesTheCurrentProfile) {
  ListThreeProfiles();
  EXPECT_EQ(SelectProfile(2), PS_SUCCESS);
  EXPECT_EQ(CurrentProfile(), 2u);
  EXPECT_EQ(IpColour(), 3u);
  EXPECT_EQ(SelectProfile(3), PS_FAILURE);
  WriteText(DataPath("a.zvo"), "damaged");
  EXPECT_EQ(SelectProfile(1), PS_FAILURE);
  EXPECT_EQ(CurrentProfile(), 2u);
  EXPECT_EQ(IpColour(), 3u);
}

// Deleting the current entry removes its file and drops it from the list. Default becomes current
// and its file is loaded (colour 1). The stored values are rewritten, so only "1" remains and it
// points to a.zvo.
TEST_F(ProfileList, DeletingTheCurrentThirdEntrySelectsDefault) {
  ListThreeProfiles();
  ASSERT_EQ(SelectProfile(2), PS_SUCCESS);
  std::string b = ::ProfileList()[2].ProfilePath;
  EXPECT_EQ(DeleteProfile(2), PS_SUCCESS);
  EXPECT_FALSE(FileExists(b));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "A"}));
  EXPECT_EQ(CurrentProfile(), 0u);
  EXPECT_EQ(IpColour(), 1u) << "Default's settings were loaded";
  EXPECT_EQ(StoredValueNames(), std::vector<std::string>{"1"});
  EXPECT_EQ(settings::ReadString(ProfileListKey(), "1"), DataPath("a.zvo"));
}

// Deleting entry 1 while entry 2 is current moves B down to index 1 and keeps it current without
// loading it, so colour 77 survives. The stored values are renumbered: "1" now holds b.zvo and "2"
// is gone.
TEST_F(ProfileList, DeletingAnEntryBeforeTheCurrentOneKeepsItCurrentWithoutReloading) {
  ListThreeProfiles();
  ASSERT_EQ(SelectProfile(2), PS_SUCCESS);
  ProtocolRecord(Protocol("IP"))->Attributes.TextColor = 77;  // would be lost by a reload
  EXPECT_EQ(DeleteProfile(1), PS_SUCCESS);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "B"}));
  EXPECT_EQ(CurrentProfile(), 1u);
  EXPECT_EQ(IpColour(), 77u);
  EXPECT_EQ(settings::ReadString(ProfileListKey(), "1"), DataPath("b.zvo"));
  EXPECT_FALSE(settings::ReadString(ProfileListKey(), "2").has_value());

  // B is now index 1 and current. Deleting it leaves Default current and the key without values.
  EXPECT_EQ(DeleteProfile(1), PS_SUCCESS);
  EXPECT_TRUE(StoredValueNames().empty()) << "deleting the last profile besides Default leaves no values";
  EXPECT_EQ(CurrentProfile(), 0u);
}

TEST_F(ProfileList, DefaultAndEntriesBeyondTheListCannotBeDeleted) {
  ListThreeProfiles();
  EXPECT_EQ(DeleteProfile(0), PS_FAILURE);
  EXPECT_EQ(DeleteProfile(3), PS_FAILURE);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "A", "B"}));
  EXPECT_TRUE(FileExists(DataPath(kDefaultProfileFileName)));
}

// Deletion succeeds even though default.zvo is gone and cannot be loaded. The current index is
// still reset to 0, so it stays inside the shrunken list.
TEST_F(ProfileList, DeletingTheCurrentProfileWhenDefaultCannotBeLoadedStillMakesDefaultCurrent) {
  ListThreeProfiles();
  ASSERT_EQ(SelectProfile(2), PS_SUCCESS);
  std::filesystem::remove(DataPath(kDefaultProfileFileName));
  EXPECT_EQ(DeleteProfile(2), PS_SUCCESS);
  EXPECT_EQ(CurrentProfile(), 0u);
  EXPECT_LT(CurrentProfile(), ::ProfileList().size());
}

// CreateProfile returns the new entry's index, here 1 and then 2, and appends the entry under the
// given name. Each file goes into MainPath() as "opt_" followed by 16 lowercase hex digits of a
// file time. The check allows values from the clock reading before the calls up to two above the
// reading after them. The two generated paths must differ.
TEST_F(ProfileList, NewProfilesStartFromTheFactoryProfileUnderAGeneratedName) {
  BuildProfileList();
  uint64_t before = platform::CurrentFileTime();
  int first = CreateProfile("Office", ProfileSource::NewProfile, -1, "");
  int second = CreateProfile("Lab", ProfileSource::NewProfile, -1, "");
  uint64_t after = platform::CurrentFileTime();
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "Office", "Lab"}));
  const std::regex generated("opt_([0-9a-f]{8})([0-9a-f]{8})\\.zvo");
  for (int index : {first, second}) {
    const std::string& path = ::ProfileList()[index].ProfilePath;
    std::filesystem::path file(path);
    EXPECT_EQ(file.parent_path().string(), MainPath());
    std::smatch match;
    std::string name = file.filename().string();
    ASSERT_TRUE(std::regex_match(name, match, generated)) << name;
    // The two 8-digit groups rebuild the 64-bit time; << binds tighter than |. For example,
    // "01d9abcd" and "00000012" give 0x01D9ABCD << 32 | 0x12 = 0x01D9ABCD00000012.
    uint64_t fileTime = std::stoull(match[1].str(), nullptr, 16) << 32 | std::stoull(match[2].str(), nullptr, 16);
    EXPECT_GE(fileTime, before);
    EXPECT_LE(fileTime, after + 2);
    // A new profile's file is the factory profile byte for byte, except for the name block
    // carrying the entry's name.
    std::vector<BYTE> expected = FactoryProfile();
    SetProfileNameBlock(expected, ::ProfileList()[index].ProfileName);
    EXPECT_EQ(ReadBytes(path), expected);
  }
  EXPECT_NE(::ProfileList()[1].ProfilePath, ::ProfileList()[2].ProfilePath);
  EXPECT_EQ(settings::ReadString(ProfileListKey(), "2"), ::ProfileList()[2].ProfilePath);
  // The formatting pads to 16 digits and uses lowercase, as this fixed value shows.
  EXPECT_EQ(GeneratedProfileFileName(0x01D9ABCD00000012ull), "opt_01d9abcd00000012.zvo");
  EXPECT_TRUE(messages_.empty());
}

// Copying entry 1 gives a file whose name block says "Copy of A" but whose settings are A's
// (colour 2). Importing the copy of b.zvo gives colour 3. Both new entries are appended at the
// next index.
TEST_F(ProfileList, ProfilesCopiedFromListedProfilesOrImportedFiles) {
  ListThreeProfiles();
  int copy = CreateProfile("Copy of A", ProfileSource::ExistingProfile, 1, "");
  ASSERT_EQ(copy, 3);
  std::string name;
  ASSERT_EQ(ReadProfileName(::ProfileList()[3].ProfilePath, &name), PS_SUCCESS);
  EXPECT_EQ(name, "Copy of A");
  ASSERT_EQ(SelectProfile(3), PS_SUCCESS);
  EXPECT_EQ(IpColour(), 2u);

  std::string outside = ScratchPath("exported.zvo");
  WriteBytes(outside, ReadBytes(DataPath("b.zvo")));
  int imported = CreateProfile("Imported", ProfileSource::ImportedFile, -1, outside);
  ASSERT_EQ(imported, 4);
  ASSERT_EQ(SelectProfile(4), PS_SUCCESS);
  EXPECT_EQ(IpColour(), 3u);

  // A file that is no profile is copied as it is and left out at the next start-up.
  std::string junk = ScratchPath("junk.txt");
  WriteText(junk, "not a profile");
  // Imported bytes are not checked, so junk gets index 5. The next BuildProfileList drops it
  // because it does not read as a profile.
  ASSERT_EQ(CreateProfile("Junk", ProfileSource::ImportedFile, -1, junk), 5);
  EXPECT_EQ(ReadText(::ProfileList()[5].ProfilePath), "not a profile");
  BuildProfileList();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "A", "B", "Copy of A", "Imported"}));
  EXPECT_TRUE(messages_.empty());
}

// Each case returns -1 and produces exactly one message. Index -1 and index 7 (past the one-entry
// list) are rejected as no existing profile. Index 0 fails as a copy error because default.zvo was
// never written, and so does importing a missing file. Afterwards the list still has one entry and
// the settings key was never created.
TEST_F(ProfileList, CreationFailuresAreReportedAndCreateNothing) {
  BuildProfileList();
  struct Case {
    ProfileSource source;
    int index;
    std::string importPath;
    std::string message;
  };
  const Case cases[] = {
      {ProfileSource::ExistingProfile, -1, "", "ERROR: Please select existing profile!"},
      {ProfileSource::ExistingProfile, 7, "", "ERROR: Please select existing profile!"},
      {ProfileSource::ExistingProfile, 0, "", "ERROR: Copy template file error!"},  // default.zvo missing
      {ProfileSource::ImportedFile, -1, ScratchPath("missing.zvo"), "ERROR: Copy template file error!"},
  };
  for (const Case& c : cases) {
    messages_.clear();
    EXPECT_EQ(CreateProfile("Never", c.source, c.index, c.importPath), -1);
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
  }
  EXPECT_EQ(::ProfileList().size(), 1u);
  EXPECT_FALSE(settings::KeyExists(ProfileListKey()));
}

// Right after ListThreeProfiles, Default is current and cannot be renamed. Renaming entry 1
// rewrites the name block in a.zvo as well, which is why a rebuilt list shows "Renamed A".
TEST_F(ProfileList, RenamingChangesTheEntryAndTheFileButNeverDefault) {
  ListThreeProfiles();
  EXPECT_EQ(RenameProfile("Other"), PS_FAILURE);
  EXPECT_EQ(::ProfileList()[0].ProfileName, "Default");
  ASSERT_EQ(SelectProfile(1), PS_SUCCESS);
  EXPECT_EQ(RenameProfile("Renamed A"), PS_SUCCESS);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "Renamed A", "B"}));
  std::string name;
  ASSERT_EQ(ReadProfileName(DataPath("a.zvo"), &name), PS_SUCCESS);
  EXPECT_EQ(name, "Renamed A");
  BuildProfileList();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Default", "Renamed A", "B"}));
}

// SaveCurrentProfile writes the live settings, including colour 42 and the installed rule tree, to
// the current entry's file. The expected bytes are built from the same live state and carry entry
// 1's name "A".
TEST_F(ProfileList, SaveCurrentWritesTheSettingsWithTheEntrysName) {
  ListThreeProfiles();
  ASSERT_EQ(SelectProfile(1), PS_SUCCESS);
  ProtocolRecord(Protocol("IP"))->Attributes.TextColor = 42;
  InstallRuleTree(PathRule({"ETHERNET"}, 1));
  ASSERT_EQ(SaveCurrentProfile(), PS_SUCCESS);
  std::vector<BYTE> expected = BuildProfileBytes();
  SetProfileNameBlock(expected, "A");
  EXPECT_EQ(ReadBytes(DataPath("a.zvo")), expected);
}

// RestoreProfile overwrites the current file with the factory profile under the entry's name and
// loads it. The current index stays 2, the factory IP colour is checked, no rule tree remains, and
// IP filtering is off again.
TEST_F(ProfileList, RestoreRewritesTheCurrentFileWithTheFactoryProfileAndLoadsIt) {
  ListThreeProfiles();
  ASSERT_EQ(SelectProfile(2), PS_SUCCESS);
  InstallRuleTree(PathRule({"ETHERNET"}, 1));
  FilterState("IP").enabled = 1;
  ASSERT_EQ(RestoreProfile(), PS_SUCCESS);
  std::vector<BYTE> expected = FactoryProfile();
  SetProfileNameBlock(expected, "B");
  EXPECT_EQ(ReadBytes(DataPath("b.zvo")), expected);
  EXPECT_EQ(CurrentProfile(), 2u);
  EXPECT_EQ(IpColour(), 0x800000u);
  EXPECT_EQ(GetRuleTree(), nullptr);
  EXPECT_EQ(FilterState("IP").enabled, 0u);

  // Restoring "Default" before its file exists creates the file.
  std::filesystem::remove(DataPath(kDefaultProfileFileName));
  // With default.zvo removed, rebuilding makes Default current, and restoring it writes a new
  // default.zvo named "Default".
  BuildProfileList();
  EXPECT_EQ(RestoreProfile(), PS_SUCCESS);
  std::string name;
  ASSERT_EQ(ReadProfileName(DataPath(kDefaultProfileFileName), &name), PS_SUCCESS);
  EXPECT_EQ(name, "Default");
  EXPECT_TRUE(messages_.empty());
}

// Export replaces whatever the target held with the current entry's file bytes. A target inside a
// directory that does not exist fails.
TEST_F(ProfileList, ExportCopiesTheCurrentFile) {
  ListThreeProfiles();
  ASSERT_EQ(SelectProfile(1), PS_SUCCESS);
  std::string target = ScratchPath("export.zvo");
  WriteText(target, "old contents");
  ASSERT_EQ(ExportProfile(target), PS_SUCCESS);
  EXPECT_EQ(ReadBytes(target), ReadBytes(DataPath("a.zvo")));
  EXPECT_EQ(ExportProfile(ScratchPath("no/such/dir/export.zvo")), PS_FAILURE);
}

}  // namespace
}  // namespace zv::test

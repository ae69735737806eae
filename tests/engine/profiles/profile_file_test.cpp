// Saving and loading capture profiles: the file's layout, the round trip of every
// setting, the checks that refuse damaged files, and the name block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/addressbook/address_book.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/io/byte_stream.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_name.h"
#include "engine/profiles/profile_sections.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree.h"
#include "tests/engine/profiles/rule_builders.h"
#include "tests/engine/profiles/stored_rules.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// A null address gives a wildcard ZV_ADDRESS_ANY station; the names and descriptions are filled so
// that byte comparisons also cover the text fields.
ZV_ETHERNET_FILTER FilterEntry(BYTE mode, DWORD type, const BYTE* address1, const BYTE* address2, LONG direction,
                               WORD filterType) {
  ZV_ETHERNET_FILTER entry{};
  entry.Mode = mode;
  entry.Station1 = MakeNetworkAddress(type, address1 == nullptr ? DWORD{ZV_ADDRESS_ANY} : 0u, address1, "one", "first station");
  entry.Station2 = MakeNetworkAddress(type, address2 == nullptr ? DWORD{ZV_ADDRESS_ANY} : 0u, address2, "two", "second station");
  entry.Direction = direction;
  entry.FilterType = filterType;
  return entry;
}

const BYTE kMac1[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
const BYTE kMac2[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
const BYTE kIp1[4] = {192, 168, 7, 1};
const BYTE kIp2[4] = {10, 0, 0, 9};

ZV_PROTOCOL_NODE* Node(std::initializer_list<const char*> names) {
  // Resolves protocol names to handles and looks up the protocol tree node at that path.
  std::vector<PROTOCOL_HANDLE> path = Path(names);
  return FindProtocolNode(path.data(), path.size());
}

// Per-protocol records hold colours and marks for a protocol wherever it appears; Node gives
// per-path tree nodes, which carry Disabled.
ZV_PROTOCOL_ATTRIBUTE& Attributes(const char* name) { return ProtocolRecord(Protocol(name))->Attributes; }
DWORD Color(const char* name) { return Attributes(name).TextColor; }

// Three levels: \ETHERNET\IP ? (TCP port 80 ? PASS : (\ETHERNET\IP\UDP ? FILTER : PASS)) : FILTER
ZV_RULE_TREE* ThreeLevelTree() {
  // Built innermost first, because each node takes its branches when it is made.
  ZV_RULE_TREE* udp = PathRule({"ETHERNET", "IP", "UDP"}, 0, RuleFilterLeaf(), RulePassLeaf());
  ZV_RULE_TREE* port = PatternRule("TCP", 2, {0x00, 0x50}, RulePassLeaf(), udp);
  port->RuleDescription = "(TCP)--Destination Port = 80";
  return PathRule({"ETHERNET", "IP"}, 1, port, RuleFilterLeaf());
}

// Every field of two trees, node by node.
void ExpectSameTree(const ZV_RULE_TREE* a, const ZV_RULE_TREE* b) {
  // The ASSERTs here only return from the current recursive call; they do not end the test.
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (a == nullptr) return;
  ASSERT_EQ(IsRuleLeaf(a), IsRuleLeaf(b));
  if (IsRuleLeaf(a)) {
    // Leaves are compared by identity: the loaded tree must point at the same leaf objects that
    // RuleFilterLeaf and RulePassLeaf return.
    EXPECT_EQ(a, b);
    return;
  }
  EXPECT_EQ(a->NodeType, b->NodeType);
  EXPECT_EQ(a->MatchType, b->MatchType);
  EXPECT_EQ(a->IncludeSubProtocols, b->IncludeSubProtocols);
  EXPECT_EQ(a->ProtocolPath, b->ProtocolPath);
  EXPECT_EQ(a->FromProtocol, b->FromProtocol);
  EXPECT_EQ(a->PatternProtocol, b->PatternProtocol);
  EXPECT_EQ(a->PatternOffset, b->PatternOffset);
  EXPECT_EQ(a->Pattern, b->Pattern);
  EXPECT_EQ(a->RuleDescription, b->RuleDescription);
  ExpectSameTree(a->TrueBranch, b->TrueBranch);
  ExpectSameTree(a->FalseBranch, b->FalseBranch);
}

class ProfileFile : public testing::Test {
 protected:
  // Each test starts an engine that knows the delivered protocols, so the registry and protocol
  // tree have a fixed content and order.
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }
  void TearDown() override { InstallRuleTree(nullptr); }

  // Colours, a mark, two unchecked nodes, both tables with their switches, three-level rules.
  void MakeSettings() {
    Attributes("IP").TextColor = 0x800000;
    Attributes("IP").MarkSubProtocols = 1;
    Attributes("TCP").TextColor = 0x800080;
    Attributes("TCP").Reserved12[5] = 0x77;  // carried unchanged
    Node({"ETHERNET", "IP", "UDP"})->Attributes.Disabled = 1;
    Node({"ETHERNET", "LLC", "SNAP", "IP"})->Attributes.Disabled = 1;
    FilterState("ETHERNET").table = {FilterEntry(0, ZV_ADDRESS_MAC, kMac1, kMac2, 1, 0x0800),
                                     FilterEntry(1, ZV_ADDRESS_MAC, nullptr, nullptr, 0, 0)};
    FilterState("ETHERNET").enabled = 1;
    FilterState("IP").table = {FilterEntry(1, ZV_ADDRESS_IP, kIp1, kIp2, 2, 17)};
    FilterState("IP").enabled = 0;
    InstallRuleTree(ThreeLevelTree());
  }

  // Settings that differ from MakeSettings in every part.
  void ScrambleSettings() {
    // Every protocol colour and every tree node is changed, so any setting that a load fails to
    // restore shows up in ExpectMadeSettings.
    for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) ProtocolRecord(protocol)->Attributes.TextColor = 0x123456;
    ForEachProtocolNode(PsGetProtocolTree(), [](ZV_PROTOCOL_NODE* node) { node->Attributes.Disabled = 1; });
    FilterState("ETHERNET").table.clear();
    FilterState("ETHERNET").enabled = 0;
    FilterState("IP").table = {FilterEntry(0, ZV_ADDRESS_IP, nullptr, nullptr, 0, 0)};
    FilterState("IP").enabled = 1;
    InstallRuleTree(PathRule({"ETHERNET"}, 1));
  }

  void ExpectMadeSettings() {
    EXPECT_EQ(Color("IP"), 0x800000u);
    EXPECT_EQ(Attributes("IP").MarkSubProtocols, 1);
    EXPECT_EQ(Color("TCP"), 0x800080u);
    EXPECT_EQ(Attributes("TCP").Reserved12[5], 0x77);
    // UDP was scrambled to 0x123456, so 0 here shows that loading rewrites every stored protocol
    // record, not only the ones MakeSettings changed.
    EXPECT_EQ(Color("UDP"), 0u);
    EXPECT_EQ(Node({"ETHERNET", "IP", "UDP"})->Attributes.Disabled, 1);
    EXPECT_EQ(Node({"ETHERNET", "LLC", "SNAP", "IP"})->Attributes.Disabled, 1);
    // These nodes were disabled by ScrambleSettings, so loading must also clear Disabled on nodes
    // the profile stores as enabled.
    EXPECT_EQ(Node({"ETHERNET", "IP"})->Attributes.Disabled, 0);
    EXPECT_EQ(Node({"ETHERNET", "PPPoE SS", "IP", "UDP"})->Attributes.Disabled, 0);
    ASSERT_EQ(FilterState("ETHERNET").table.size(), 2u);
    ZV_ETHERNET_FILTER first = FilterEntry(0, ZV_ADDRESS_MAC, kMac1, kMac2, 1, 0x0800);
    // The whole entry is compared, including both stations' names and descriptions.
    EXPECT_EQ(std::memcmp(&FilterState("ETHERNET").table[0], &first, sizeof first), 0);
    EXPECT_EQ(FilterState("ETHERNET").enabled, 1u);
    ASSERT_EQ(FilterState("IP").table.size(), 1u);
    EXPECT_EQ(WORD{FilterState("IP").table[0].FilterType}, 17);
    EXPECT_EQ(FilterState("IP").enabled, 0u);
    // A fresh copy of the expected tree is built for the comparison and deleted afterwards; the
    // installed tree is left alone.
    ZV_RULE_TREE* expected = ThreeLevelTree();
    ExpectSameTree(GetRuleTree(), expected);
    DeleteRuleTree(expected);
  }
};

TEST_F(ProfileFile, EverySettingSurvivesSaveAndLoad) {
  MakeSettings();
  ASSERT_EQ(SaveProfile("round.zvo", ScratchDirectory()), PS_SUCCESS);
  std::vector<BYTE> saved = ReadBytes(ScratchPath("round.zvo"));
  ScrambleSettings();
  ASSERT_EQ(LoadProfile("round.zvo", ScratchDirectory()), PS_SUCCESS);
  ExpectMadeSettings();
  // Saving is deterministic: the loaded settings give back the saved file byte for byte.
  EXPECT_EQ(BuildProfileBytes(), saved) << "saving the loaded settings gives the same bytes";
}

TEST_F(ProfileFile, HeaderAndSectionsAreLaidOutInOrder) {
  MakeSettings();
  std::vector<BYTE> file = BuildProfileBytes();
  PROFILE_HEADER header;
  ASSERT_TRUE(IsLoadableProfileFile(file, &header));
  // Bytes 4 to 8 of the header hold the magic.
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 8), "G_ZV");
  EXPECT_EQ(header.Version, 1);
  EXPECT_EQ(header.Revision, 5);
  EXPECT_EQ(header.HeaderSize, 64u);
  // The protocol section starts right after the 64-byte header.
  EXPECT_EQ(header.ProtocolOffset, 64u);
  EXPECT_LT(header.ProtocolOffset, header.TreeOffset);
  EXPECT_LT(header.TreeOffset, header.EthernetOffset);
  // Each filter section is a four-byte count, 389 bytes per entry and a four-byte switch: two
  // Ethernet entries and one IP entry.
  EXPECT_EQ(header.IpOffset - header.EthernetOffset, 4 + 2 * 389 + 4u);
  EXPECT_EQ(header.RuleTreeOffset - header.IpOffset, 4 + 389 + 4u);
  // An unnamed file has no name block, so its offset is 0.
  EXPECT_EQ(header.NameOffset, 0u);
  // Header bytes 40 to 64 are written as zeros.
  EXPECT_TRUE(std::all_of(file.begin() + 40, file.begin() + 64, [](BYTE b) { return b == 0; }));
  // The protocol section lists every registered protocol in registration order.
  ByteReader reader(file.data(), file.size());
  reader.Seek(64);
  DWORD count = 0;
  reader.ReadDword(&count);
  EXPECT_EQ(count, ProtocolRegistry().size());
  DWORD nameLength = 0;
  reader.ReadDword(&nameLength);
  // The stored name length 9 includes the terminating zero, which memcmp below compares too;
  // ETHERNET is the first registered protocol.
  EXPECT_EQ(nameLength, 9u);
  EXPECT_EQ(std::memcmp(reader.Take(9), "ETHERNET", 9), 0);
}

TEST_F(ProfileFile, WithoutRulesTheRuleSectionOffsetIsZeroAndLoadingClearsTheRules) {
  std::vector<BYTE> file = BuildProfileBytes();
  PROFILE_HEADER header;
  ASSERT_TRUE(ReadProfileHeader(file, &header));
  // The engine starts with no rules, so no rule section is written and its offset stays 0.
  EXPECT_EQ(header.RuleTreeOffset, 0u);
  // With no entries the IP section is just its count and its switch, 8 bytes.
  EXPECT_EQ(file.size(), header.IpOffset + 8u) << "the IP section ends the file";
  InstallRuleTree(PathRule({"ETHERNET"}, 1));
  // A file without a rule section removes rules that were installed before the load.
  ASSERT_EQ(LoadProfileBytes(file), PS_SUCCESS);
  EXPECT_EQ(GetRuleTree(), nullptr);
}

TEST_F(ProfileFile, VersionsAndRevisionsDecideLoadingButNotListing) {
  MakeSettings();
  std::vector<BYTE> good = BuildProfileBytes();
  struct Case {
    WORD version;
    WORD revision;
    int loaded;
  };
  // The version must be exactly 1, and revisions up to 5 load; the name block can still be read
  // for every case.
  const Case cases[] = {{1, 0, PS_SUCCESS}, {1, 4, PS_SUCCESS}, {1, 5, PS_SUCCESS},
                        {1, 6, PS_FAILURE}, {1, 0xFFFF, PS_FAILURE}, {2, 5, PS_FAILURE}, {0, 5, PS_FAILURE}};
  for (const Case& c : cases) {
    std::vector<BYTE> file = good;
    PROFILE_HEADER header;
    ReadProfileHeader(file, &header);
    header.Version = c.version;
    header.Revision = c.revision;
    // SealProfile writes the changed header back into the file, so the version check alone decides
    // whether loading succeeds.
    SealProfile(file, header);
    ASSERT_EQ(SetProfileNameBlock(file, "Versions"), PS_SUCCESS);
    ScrambleSettings();
    EXPECT_EQ(LoadProfileBytes(file), c.loaded) << c.version << "." << c.revision;
    if (c.loaded == PS_SUCCESS) ExpectMadeSettings();
    std::string name;
    EXPECT_EQ(GetProfileNameBlock(file, &name), PS_SUCCESS);
    EXPECT_EQ(name, "Versions");
  }
}

TEST_F(ProfileFile, AnyChangedByteAfterTheChecksumIsRefusedByBothReaders) {
  MakeSettings();
  std::vector<BYTE> good = BuildProfileBytes();
  ASSERT_EQ(SetProfileNameBlock(good, "Checked"), PS_SUCCESS);
  ScrambleSettings();
  // Every byte from kProfileChecksummedFrom to the end, name block included, is flipped once; both
  // the loader and the name reader must refuse each copy.
  for (size_t i = kProfileChecksummedFrom; i < good.size(); ++i) {
    std::vector<BYTE> file = good;
    file[i] ^= 0x01;
    ASSERT_EQ(LoadProfileBytes(file), PS_FAILURE) << "byte " << i;
    std::string name;
    ASSERT_EQ(GetProfileNameBlock(file, &name), PS_NOT_A_PROFILE) << "byte " << i;
  }
  // None of the refused loads changed anything, so the scrambled values are still in place.
  EXPECT_EQ(FilterState("IP").enabled, 1u) << "a refused profile changes nothing";
  EXPECT_EQ(Color("IP"), 0x123456u);
  std::vector<BYTE> noMagic = good;
  // Changing the magic makes both readers refuse the file.
  noMagic[4] = 'X';
  std::string name;
  EXPECT_EQ(GetProfileNameBlock(noMagic, &name), PS_NOT_A_PROFILE);
  EXPECT_EQ(LoadProfileBytes(noMagic), PS_FAILURE);
}

TEST_F(ProfileFile, NamingAFileWithoutNameBlockAppendsTheBlockUnderTheChecksum) {
  ASSERT_EQ(SaveProfile("named.zvo", ""), PS_SUCCESS) << "an empty directory means the program directory";
  std::string path = ProfileFilePath("named.zvo", "");
  std::vector<BYTE> unnamed = ReadBytes(path);
  std::string name;
  ASSERT_EQ(ReadProfileName(path, &name), PS_SUCCESS);
  // A file without a name block reads as "no name".
  EXPECT_EQ(name, "no name");

  ASSERT_EQ(WriteProfileName(path, "Office LAN"), PS_SUCCESS);
  std::vector<BYTE> named = ReadBytes(path);
  // Naming appends one 64-byte block at the end of the file.
  ASSERT_EQ(named.size(), unnamed.size() + 64);
  // Only bytes before 12 and bytes 36 to 40 may change; the rest of the header and every section
  // stay as they were.
  EXPECT_TRUE(std::equal(unnamed.begin() + 12, unnamed.begin() + 36, named.begin() + 12));
  EXPECT_TRUE(std::equal(unnamed.begin() + 40, unnamed.end(), named.begin() + 40));
  std::vector<BYTE> block(named.end() - 64, named.end());
  std::vector<BYTE> expectedBlock(64, 0);
  // The block holds the name followed by zero bytes up to 64.
  std::memcpy(expectedBlock.data(), "Office LAN", 10);
  EXPECT_EQ(block, expectedBlock);
  PROFILE_HEADER header;
  ASSERT_TRUE(IsLoadableProfileFile(named, &header)) << "the checksum covers the name block";
  // The block sits where the unnamed file ended.
  EXPECT_EQ(header.NameOffset, unnamed.size());
  ASSERT_EQ(ReadProfileName(path, &name), PS_SUCCESS);
  EXPECT_EQ(name, "Office LAN");

  // Renaming reuses the block; a long name is cut to 63 bytes.
  ASSERT_EQ(WriteProfileName(path, std::string(80, 'n')), PS_SUCCESS);
  // Renaming writes over the existing block, so the file does not grow; 63 bytes of name always
  // leave a zero at the end.
  EXPECT_EQ(ReadBytes(path).size(), named.size());
  ASSERT_EQ(ReadProfileName(path, &name), PS_SUCCESS);
  EXPECT_EQ(name, std::string(63, 'n'));
}

TEST_F(ProfileFile, NameOperationsOnFilesThatAreNoProfiles) {
  std::string text = ScratchPath("text.zvo");
  WriteText(text, std::string(100, 'x'));
  std::string shortFile = ScratchPath("short.zvo");
  std::vector<BYTE> profile = BuildProfileBytes();
  // 63 bytes is shorter than the 64-byte header, so the file cannot be a profile.
  WriteBytes(shortFile, std::vector<BYTE>(profile.begin(), profile.begin() + 63));
  std::string missing = ScratchPath("missing.zvo");
  std::string name = "unchanged";
  EXPECT_EQ(WriteProfileName(text, "x"), PS_NOT_A_PROFILE);
  EXPECT_EQ(ReadProfileName(text, &name), PS_NOT_A_PROFILE);
  EXPECT_EQ(WriteProfileName(shortFile, "x"), PS_NOT_A_PROFILE);
  EXPECT_EQ(ReadProfileName(shortFile, &name), PS_NOT_A_PROFILE);
  EXPECT_EQ(WriteProfileName(missing, "x"), PS_CANNOT_OPEN_DATA_FILE);
  EXPECT_EQ(ReadProfileName(missing, &name), PS_CANNOT_OPEN_DATA_FILE);
  // A failed WriteProfileName does not create the file.
  EXPECT_FALSE(FileExists(missing));
  EXPECT_EQ(ReadText(text), std::string(100, 'x'));
  // Failed reads leave the output string as it was.
  EXPECT_EQ(name, "unchanged");
  EXPECT_EQ(LoadProfile("text.zvo", ScratchDirectory()), PS_FAILURE);
  EXPECT_EQ(LoadProfile("missing.zvo", ScratchDirectory()), PS_FAILURE);
  std::filesystem::create_directory(ScratchPath("folder.zvo"));  // reads as no file, never throws
  EXPECT_EQ(LoadProfile("folder.zvo", ScratchDirectory()), PS_FAILURE);
  EXPECT_EQ(ReadProfileName(ScratchPath("folder.zvo"), &name), PS_CANNOT_OPEN_DATA_FILE);
}

TEST_F(ProfileFile, ANameBlockOffsetOutsideTheFileIsRefused) {
  std::vector<BYTE> file = BuildProfileBytes();
  // The offset is sealed into the header first, then SetProfileNameBlock decides whether it
  // accepts it.
  const std::pair<DWORD, int> cases[] = {
      {static_cast<DWORD>(file.size() - 64), PS_SUCCESS},      // the last 64 bytes
      {static_cast<DWORD>(file.size() - 10), PS_SUCCESS},      // grows the file to hold it
      {static_cast<DWORD>(file.size() + 1), PS_NOT_A_PROFILE}, // would leave a hole
      {0xFFFFFFF0u, PS_NOT_A_PROFILE},
      {8, PS_NOT_A_PROFILE},  // inside the header
  };
  for (const auto& [offset, status] : cases) {
    std::vector<BYTE> named = file;
    PROFILE_HEADER header;
    ReadProfileHeader(named, &header);
    header.NameOffset = offset;
    SealProfile(named, header);
    EXPECT_EQ(SetProfileNameBlock(named, "Here"), status) << offset;
    std::string name;
    if (status == PS_SUCCESS) {
      EXPECT_EQ(GetProfileNameBlock(named, &name), PS_SUCCESS);
      EXPECT_EQ(name, "Here");
    } else {
      // The listing reader refuses a stored block that is cut short.
      EXPECT_EQ(GetProfileNameBlock(named, &name), offset <= named.size() - 64 ? PS_SUCCESS : PS_NOT_A_PROFILE);
    }
  }
}

TEST_F(ProfileFile, ProtocolsTheHostDoesNotKnowAreCarriedAsEmptyIndexes) {
  // A file listing ETHERNET, ARP (not registered) and IP, with tree records through ARP
  // and rules that need it.
  std::vector<BYTE> file(64, 0);
  ByteWriter writer(file);
  PROFILE_HEADER header;
  header.ProtocolOffset = 64;
  writer.PutDword(3);
  ZV_PROTOCOL_ATTRIBUTE green{};
  green.TextColor = 0x008000;
  ZV_PROTOCOL_ATTRIBUTE red{};
  red.TextColor = 0x0000FF;
  WriteProtocolRecord(writer, "ethernet", green);  // names compare without regard to case
  WriteProtocolRecord(writer, "ARP", red);
  WriteProtocolRecord(writer, "IP", red);
  header.TreeOffset = static_cast<DWORD>(writer.Position());
  ZV_PROTOCOL_ATTRIBUTE disabled{};
  disabled.Disabled = 1;
  // Tree records name protocols by their index in the file's list: 0 is ETHERNET, 1 is ARP, 2 is
  // IP.
  WriteTreeRecord(writer, {0, 1}, disabled);  // ETHERNET/ARP: skipped
  WriteTreeRecord(writer, {0, 2}, disabled);  // ETHERNET/IP
  WriteTreeRecord(writer, {0, 7}, disabled);  // index beyond the list: skipped
  WriteTreeSectionEnd(writer);
  // The header is sealed before the rule section is appended, so the protocol and tree sections
  // are already in place for the builder.
  SealProfile(file, header);
  RuleSectionBuilder rules(file);
  StoredRule root;  // \ETHERNET\IP ? (\ETHERNET\ARP ? ..) : (pattern from ARP ? ..)
  root.path = {0, 2};
  StoredRule throughArp;
  throughArp.path = {0, 1};
  StoredRule anchoredOnArp;
  anchoredOnArp.matchType = 1;
  anchoredOnArp.fromProtocol = 1;
  anchoredOnArp.patternProtocol = 1;
  anchoredOnArp.path = {1};  // ignored by a data-pattern test
  DWORD rootOffset = rules.NextOffset();
  // Rule offsets are file positions: the true child is placed right after the root and the false
  // child after that, which is why their sizes are added to the root's offset.
  root.trueOffset = rootOffset + static_cast<DWORD>(EncodeRule(root).size());
  root.falseOffset = root.trueOffset + static_cast<DWORD>(EncodeRule(throughArp).size());
  rules.Add(root);
  rules.Add(throughArp);
  DWORD anchoredOffset = rules.Add(anchoredOnArp);
  // Confirms that the builder put the third rule where the root's false offset points.
  ASSERT_EQ(anchoredOffset, root.falseOffset);
  std::vector<BYTE> withRules = rules.Finish();

  ASSERT_EQ(LoadProfileBytes(withRules), PS_SUCCESS);
  EXPECT_EQ(Color("ETHERNET"), 0x008000u);
  EXPECT_EQ(Color("IP"), 0x0000FFu);
  // Only the ETHERNET\IP record is applied; the records through ARP and past the list are skipped
  // without failing the load.
  EXPECT_EQ(Node({"ETHERNET", "IP"})->Attributes.Disabled, 1);
  EXPECT_EQ(Node({"ETHERNET"})->Attributes.Disabled, 0);
  ASSERT_NE(GetRuleTree(), nullptr);
  EXPECT_EQ(GetRuleTree()->ProtocolPath, Path({"ETHERNET", "IP"}));
  // Branches that need an unregistered protocol load as null while the root itself still loads.
  EXPECT_EQ(GetRuleTree()->TrueBranch, nullptr) << "a path through ARP cannot be loaded";
  EXPECT_EQ(GetRuleTree()->FalseBranch, nullptr) << "nor a pattern anchored on ARP";
}

TEST_F(ProfileFile, FilterSectionsAreSetWholeOrNotAtAll) {
  MakeSettings();
  std::vector<BYTE> good = BuildProfileBytes();
  PROFILE_HEADER header;
  ReadProfileHeader(good, &header);

  // Without sections: empty tables and switches off.
  std::vector<BYTE> noSections = good;
  PROFILE_HEADER without = header;
  without.EthernetOffset = 0;
  without.IpOffset = 0;
  SealProfile(noSections, without);
  // A zero section offset still counts as a stored setting: the table is emptied and the switch
  // turned off.
  ASSERT_EQ(LoadProfileBytes(noSections), PS_SUCCESS);
  EXPECT_TRUE(FilterState("ETHERNET").table.empty());
  EXPECT_EQ(FilterState("ETHERNET").enabled, 0u);
  EXPECT_TRUE(FilterState("IP").table.empty());

  // A section whose count runs past the end of the file, and one that starts beyond it:
  // the decoder keeps what it had.
  FilterState("ETHERNET").table = {FilterEntry(0, ZV_ADDRESS_MAC, nullptr, nullptr, 0, 0)};
  FilterState("ETHERNET").enabled = 1;
  FilterState("IP").table = {FilterEntry(0, ZV_ADDRESS_IP, nullptr, nullptr, 0, 0)};
  FilterState("IP").enabled = 1;
  std::vector<BYTE> broken = good;
  // The first dword of a section is its count; 0x00FFFFFF entries cannot fit in the file.
  ByteWriter(broken).PatchDword(header.EthernetOffset, 0x00FFFFFF);
  PROFILE_HEADER beyond = header;
  beyond.IpOffset = static_cast<DWORD>(broken.size() + 100);
  SealProfile(broken, beyond);
  // The load still succeeds, but neither broken section is applied, and the decoders keep the
  // values set just above.
  ASSERT_EQ(LoadProfileBytes(broken), PS_SUCCESS);
  EXPECT_EQ(FilterState("ETHERNET").table.size(), 1u);
  EXPECT_EQ(FilterState("ETHERNET").enabled, 1u);
  EXPECT_EQ(FilterState("IP").table.size(), 1u);
  EXPECT_EQ(FilterState("IP").enabled, 1u);
}

TEST_F(ProfileFile, AProtocolSectionCutShortChangesNothing) {
  MakeSettings();
  std::vector<BYTE> file = BuildProfileBytes();
  PROFILE_HEADER header;
  ReadProfileHeader(file, &header);
  // A protocol section that cannot be read makes the whole load fail before any setting is
  // applied.
  ByteWriter(file).PatchDword(header.ProtocolOffset, 100000);  // more protocols than the file holds
  SealProfile(file, header);
  ScrambleSettings();
  EXPECT_EQ(LoadProfileBytes(file), PS_FAILURE);
  // Colours, tree nodes, filter switches and rules all keep their scrambled values.
  EXPECT_EQ(Color("IP"), 0x123456u);
  EXPECT_EQ(Node({"ETHERNET", "IP"})->Attributes.Disabled, 1);
  EXPECT_EQ(FilterState("IP").enabled, 1u);
  ASSERT_NE(GetRuleTree(), nullptr);
  EXPECT_EQ(GetRuleTree()->ProtocolPath, Path({"ETHERNET"}));
}

TEST_F(ProfileFile, ASaveThatCannotBeWrittenKeepsThePreviousFile) {
  MakeSettings();
  ASSERT_EQ(SaveProfile("kept.zvo", ScratchDirectory()), PS_SUCCESS);
  std::vector<BYTE> before = ReadBytes(ScratchPath("kept.zvo"));
  // Saving into a missing directory fails.
  EXPECT_EQ(SaveProfile("kept.zvo", ScratchPath("no-such-directory")), PS_FAILURE);
  std::filesystem::create_directory(ScratchPath("blocked"));
  EXPECT_EQ(SaveProfile("blocked", ScratchDirectory()), PS_FAILURE) << "a directory stands at the path";
  // Neither failed save touched the file already written.
  EXPECT_EQ(ReadBytes(ScratchPath("kept.zvo")), before);
}

}  // namespace
}  // namespace zv::test

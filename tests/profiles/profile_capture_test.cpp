// Profiles applied through the real Ethernet decoder: the address table and switch a
// profile stores reach ethdecode, and the capture-time pass keeps or discards frames by
// them, by the rules and by the protocol enable flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/address_book.h"
#include "engine/decoder_loader.h"
#include "engine/engine_state.h"
#include "engine/filter_tables.h"
#include "engine/profile_file.h"
#include "engine/protocol_enable.h"
#include "engine/rule_tree.h"
#include "tests/support/analysis_helpers.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// A third station, for cases where only one end of a frame matches an entry.
const Bytes kStationC = {0x00, 0x00, 0x5E, 0x00, 0x53, 0x01};
// Mode values: in these cases include entries pick frames to discard, and exclude entries pick
// frames to keep.
constexpr BYTE kInclude = 0;
constexpr BYTE kExclude = 1;

// nullptr gives the wildcard any-MAC address flagged ZV_ADDRESS_ANY; otherwise the six given
// bytes.
ZV_NETWORK_ADDRESS Station(const Bytes* address) {
  if (address == nullptr) return MakeNetworkAddress(ZV_ADDRESS_MAC, ZV_ADDRESS_ANY, nullptr, "Any MAC Address", "");
  return MakeNetworkAddress(ZV_ADDRESS_MAC, 0, address->data(), "station", "");
}

// type 0 matches every frame type, since the include any-to-any case also discards the 0x0806
// frame.
ZV_ETHERNET_FILTER Entry(BYTE mode, const Bytes* station1, const Bytes* station2, LONG direction, WORD type = 0) {
  ZV_ETHERNET_FILTER entry{};
  entry.Mode = mode;
  entry.Station1 = Station(station1);
  entry.Station2 = Station(station2);
  entry.Direction = direction;
  entry.FilterType = type;
  return entry;
}

// Takes source first, unlike EthernetFrame. The 46 zero bytes are the minimum Ethernet payload, so
// no frame is a runt.
Bytes Frame(const Bytes& source, const Bytes& destination, WORD type) {
  return EthernetFrame(destination, source, type, Bytes(46, 0));
}

class ProfileCapture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
    ethernet_ = FindFilterProtocol("ETHERNET");
    ASSERT_NE(ethernet_, nullptr) << "ethdecode must be built into ../plugin/ethdecode/";
  }
  // Clears any rule tree so one test's rules never reach the next.
  void TearDown() override { InstallRuleTree(nullptr); }

  // Saves a profile holding the table and switch, puts other settings in their place,
  // then loads the profile again.
  void LoadProfileWithTable(const std::vector<ZV_ETHERNET_FILTER>& table, DWORD enabled) {
    // After saving, the table and switch are replaced with other settings, so the checks that
    // follow pass only if LoadProfile restores them.
    ASSERT_EQ(SetFilterTable(ethernet_, table), PS_SUCCESS);
    ASSERT_EQ(SetFilterEnable(ethernet_, enabled), PS_SUCCESS);
    ASSERT_EQ(SaveProfile("table.zvo", ScratchDirectory()), PS_SUCCESS);
    ASSERT_EQ(SetFilterTable(ethernet_, {Entry(kInclude, nullptr, nullptr, 0)}), PS_SUCCESS);
    // The switch is flipped, 0 to 1 and 1 to 0, so a load that skipped it would be caught.
    ASSERT_EQ(SetFilterEnable(ethernet_, enabled == 0 ? 1 : 0), PS_SUCCESS);
    ASSERT_EQ(LoadProfile("table.zvo", ScratchDirectory()), PS_SUCCESS);
  }

  // Any result other than PS_PACKET_DROPPED counts as kept.
  static bool Kept(const Bytes& frame) {
    PacketPtr packet = MakePacket(frame);
    return PsClassifyPacket(packet.get(), nullptr, false, nullptr) != PS_PACKET_DROPPED;
  }

  PROTOCOL_HANDLE ethernet_ = nullptr;
};

struct TableCase {
  const char* label;
  std::vector<ZV_ETHERNET_FILTER> table;
  DWORD enabled;
  std::vector<std::pair<Bytes, bool>> frames;  // frame, kept
};

TEST_F(ProfileCapture, TheStoredEthernetTableDecidesWhichFramesAreKept) {
  const Bytes ab = Frame(kStationA, kStationB, 0x0800);
  const Bytes ba = Frame(kStationB, kStationA, 0x0800);
  const Bytes ac = Frame(kStationA, kStationC, 0x0800);
  const Bytes cb = Frame(kStationC, kStationB, 0x0800);
  const Bytes arp = Frame(kStationA, kStationB, 0x0806);
  const TableCase cases[] = {
      {"include any to any, switch on, discards everything",
       {Entry(kInclude, nullptr, nullptr, 0)}, 1, {{ab, false}, {ba, false}, {arp, false}}},
      {"exclude any to any discards nothing", {Entry(kExclude, nullptr, nullptr, 0)}, 1, {{ab, true}, {arp, true}}},
      {"with the switch off the table does nothing", {Entry(kInclude, nullptr, nullptr, 0)}, 0, {{ab, true}}},
      {"direction 1 discards A to B only", {Entry(kInclude, &kStationA, &kStationB, 1)}, 1, {{ab, false}, {ba, true}}},
      {"two exclude entries: kept only when matching both",
       {Entry(kExclude, &kStationA, nullptr, 1), Entry(kExclude, nullptr, &kStationB, 1)},
       1,
       {{ab, true}, {ac, false}, {cb, false}}},
      {"type 0x0800 matches only frames of type 08 00",
       {Entry(kInclude, nullptr, nullptr, 0, 0x0800)}, 1, {{ab, false}, {arp, true}}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.label);
    LoadProfileWithTable(c.table, c.enabled);
    std::vector<ZV_ETHERNET_FILTER> loaded;
    ASSERT_TRUE(GetFilterTable(ethernet_, loaded));
    ASSERT_EQ(loaded.size(), c.table.size());
    // Byte comparison of the whole entries, addresses and names included, against the table that
    // was saved.
    EXPECT_EQ(std::memcmp(loaded.data(), c.table.data(), loaded.size() * sizeof(ZV_ETHERNET_FILTER)), 0);
    for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(Kept(c.frames[i].first), c.frames[i].second) << "frame " << i;
  }
}

TEST_F(ProfileCapture, StoredRulesAndEnableFlagsApplyToDecodedFrames) {
  // \ETHERNET\LLC with sub-protocols ? FILTER : (08 00 at 12 ? PASS : FILTER)
  ZV_RULE_TREE* ipType = NewRuleNode();
  ipType->NodeType = ZV_RULE_MATCH;
  ipType->MatchType = ZV_MATCH_DATA_PATTERN;
  ipType->PatternOffset = 12;
  ipType->Pattern = {0x08, 0x00};
  ZV_RULE_TREE* llc = NewRuleNode();
  llc->NodeType = ZV_RULE_MATCH;
  llc->IncludeSubProtocols = 1;
  llc->ProtocolPath = {FindHandle("ETHERNET"), FindHandle("LLC")};
  llc->TrueBranch = RuleFilterLeaf();
  llc->FalseBranch = ipType;
  InstallRuleTree(llc);
  ASSERT_EQ(SaveProfile("rules.zvo", ScratchDirectory()), PS_SUCCESS);
  // The tree is cleared before loading, so any filtering afterwards can only come from the
  // profile.
  InstallRuleTree(nullptr);
  ASSERT_EQ(LoadProfile("rules.zvo", ScratchDirectory()), PS_SUCCESS);

  const Bytes ip = Frame(kStationA, kStationB, 0x0800);
  const Bytes other = Frame(kStationA, kStationB, 0x88B5);
  // A type/length of 46 is below 1536, so it reads as a length: an 802.3 frame, which the test
  // expects to be filtered by the LLC branch.
  const Bytes ieee8023 = EthernetFrame(kStationB, kStationA, 46, Concat({{0xF0, 0xF0, 0x03}, Bytes(43, 0)}));
  EXPECT_TRUE(Kept(ip));
  EXPECT_FALSE(Kept(other));
  EXPECT_FALSE(Kept(ieee8023));
  // 13 bytes is one short of the 14-byte header, so not even the type field is complete.
  EXPECT_FALSE(Kept(Bytes(ip.begin(), ip.begin() + 13))) << "a runt is no Ethernet frame";

  // Unchecking ETHERNET in a stored profile discards what the rules kept.
  InstallRuleTree(nullptr);
  PsGetProtocolTree()->Attributes.Disabled = 1;
  ASSERT_EQ(SaveProfile("disabled.zvo", ScratchDirectory()), PS_SUCCESS);
  // The live flag is cleared again, so Kept(other) returning true next shows nothing else is
  // filtering before the load brings the flag back.
  PsGetProtocolTree()->Attributes.Disabled = 0;
  EXPECT_TRUE(Kept(other));
  ASSERT_EQ(LoadProfile("disabled.zvo", ScratchDirectory()), PS_SUCCESS);
  EXPECT_FALSE(Kept(other));
  EXPECT_FALSE(Kept(ip));
}

}  // namespace
}  // namespace zv::test

// Profiles applied through the real Ethernet decoder: the address table and switch a
// profile stores reach ethdecode, and the capture-time pass keeps or discards frames by
// them, by the rules and by the protocol enable flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/addressbook/address_book.h"
#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree.h"
#include "engine/startup/engine_startup.h"
#include "tests/decoders/tcpip_fixture.h"
#include "tests/support/analysis_helpers.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// A third station that neither Frame pairing in the fixture uses; the two-entry case needs it to
// build frames that match only one of two exclude entries.
const Bytes kStationC = {0x00, 0x00, 0x5E, 0x00, 0x53, 0x01};
// Entry mode values; the table cases below show that a matching include entry discards a frame,
// and exclude entries keep only the frames they match.
constexpr BYTE kInclude = 0;
constexpr BYTE kExclude = 1;

// A null address gives a wildcard station flagged ZV_ADDRESS_ANY with no address bytes, so
// Entry(mode, nullptr, nullptr, ...) matches any pair of stations.
ZV_NETWORK_ADDRESS Station(const Bytes* address, DWORD addressType = ZV_ADDRESS_MAC) {
  if (address == nullptr) return MakeNetworkAddress(addressType, ZV_ADDRESS_ANY, nullptr, "Any", "");
  return MakeNetworkAddress(addressType, 0, address->data(), "station", "");
}

// The cases below expect type 0 to match frames of every type, and a non-zero type to match only
// frames carrying that type.
ZV_ETHERNET_FILTER Entry(BYTE mode, const Bytes* station1, const Bytes* station2, LONG direction, WORD type = 0,
                         DWORD addressType = ZV_ADDRESS_MAC) {
  ZV_ETHERNET_FILTER entry{};
  entry.Mode = mode;
  entry.Station1 = Station(station1, addressType);
  entry.Station2 = Station(station2, addressType);
  entry.Direction = direction;
  entry.FilterType = type;
  return entry;
}

Bytes Frame(const Bytes& source, const Bytes& destination, WORD type) {
  // EthernetFrame takes the destination first, so the arguments are swapped here; 46 zero bytes is
  // the smallest Ethernet payload, so no padding is added.
  return EthernetFrame(destination, source, type, Bytes(46, 0));
}

class ProfileCapture : public testing::Test {
 protected:
  void SetUp() override {
    // The engine and every protocol analyst must be loaded before a filter protocol can be looked
    // up or any packet classified.
    ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
    ethernet_ = FindFilterProtocol("ETHERNET");
    ASSERT_NE(ethernet_, nullptr) << "ethdecode must be built into ../plugin/ethdecode/";
  }
  // Clears the installed rules so that no test leaves a rule tree behind for the next one.
  void TearDown() override { InstallRuleTree(nullptr); }

  // Saves a profile holding the table and switch, puts other settings in their place,
  // then loads the profile again.
  void LoadProfileWithTable(const std::vector<ZV_ETHERNET_FILTER>& table, DWORD enabled) {
    ASSERT_EQ(SetFilterTable(ethernet_, table), PS_SUCCESS);
    ASSERT_EQ(SetFilterEnable(ethernet_, enabled), PS_SUCCESS);
    ASSERT_EQ(SaveProfile("table.zvo", ScratchDirectory()), PS_SUCCESS);
    // Installs a different table and the opposite switch before loading, so a passing check proves
    // the values came from the file and not from what was still set.
    ASSERT_EQ(SetFilterTable(ethernet_, {Entry(kInclude, nullptr, nullptr, 0)}), PS_SUCCESS);
    ASSERT_EQ(SetFilterEnable(ethernet_, enabled == 0 ? 1 : 0), PS_SUCCESS);
    ASSERT_EQ(LoadProfile("table.zvo", ScratchDirectory()), PS_SUCCESS);
  }

  // Saves the current settings as a profile, clears them and loads the profile again.
  static void SaveAndReload(const char* fileName) {
    ASSERT_EQ(SaveProfile(fileName, ScratchDirectory()), PS_SUCCESS);
    // Clears the rules so that any rule tree present after loading must have come from the file.
    InstallRuleTree(nullptr);
    ASSERT_EQ(LoadProfile(fileName, ScratchDirectory()), PS_SUCCESS);
  }

  static bool Kept(const Bytes& frame) {
    PacketPtr packet = MakePacket(frame);
    // No analyst context is passed; a frame counts as kept for every verdict except
    // PS_PACKET_DROPPED.
    return PsClassifyPacket(packet.get(), nullptr, false, nullptr) != PS_PACKET_DROPPED;
  }

  PROTOCOL_HANDLE ethernet_ = nullptr;
};

// One table and switch, with the frames to classify under it and whether each should survive.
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
    // The table read back from the decoder must equal the stored one byte for byte, station names
    // included.
    ASSERT_TRUE(GetFilterTable(ethernet_, loaded));
    ASSERT_EQ(loaded.size(), c.table.size());
    EXPECT_EQ(std::memcmp(loaded.data(), c.table.data(), loaded.size() * sizeof(ZV_ETHERNET_FILTER)), 0);
    for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(Kept(c.frames[i].first), c.frames[i].second) << "frame " << i;
  }
}

TEST_F(ProfileCapture, StoredRulesAndEnableFlagsApplyToDecodedFrames) {
  // \ETHERNET\LLC with sub-protocols ? FILTER : (08 00 at 12 ? PASS : FILTER)
  ZV_RULE_TREE* ipType = NewRuleNode();
  ipType->NodeType = ZV_RULE_MATCH;
  ipType->MatchType = ZV_MATCH_DATA_PATTERN;
  // The offset counts from the start of the frame, so bytes 12 and 13 are the Ethernet type field.
  ipType->PatternOffset = 12;
  ipType->Pattern = {0x08, 0x00};
  ZV_RULE_TREE* llc = NewRuleNode();
  llc->NodeType = ZV_RULE_MATCH;
  // With sub-protocols included, any frame whose path passes through ETHERNET\LLC takes the true
  // branch, not only frames that end at LLC.
  llc->IncludeSubProtocols = 1;
  llc->ProtocolPath = {FindHandle("ETHERNET"), FindHandle("LLC")};
  llc->TrueBranch = RuleFilterLeaf();
  llc->FalseBranch = ipType;
  InstallRuleTree(llc);
  ASSERT_EQ(SaveProfile("rules.zvo", ScratchDirectory()), PS_SUCCESS);
  InstallRuleTree(nullptr);
  ASSERT_EQ(LoadProfile("rules.zvo", ScratchDirectory()), PS_SUCCESS);

  const Bytes ip = Frame(kStationA, kStationB, 0x0800);
  const Bytes other = Frame(kStationA, kStationB, 0x88B5);
  // The type field holds 46, the length of the 3 + 43 byte payload, so the frame decodes as an LLC
  // frame and hits the first node's FILTER branch.
  const Bytes ieee8023 = EthernetFrame(kStationB, kStationA, 46, Concat({{0xF0, 0xF0, 0x03}, Bytes(43, 0)}));
  EXPECT_TRUE(Kept(ip));
  EXPECT_FALSE(Kept(other));
  EXPECT_FALSE(Kept(ieee8023));
  // Thirteen bytes end inside the type field, so the frame cannot be decoded and is dropped.
  EXPECT_FALSE(Kept(Bytes(ip.begin(), ip.begin() + 13))) << "a runt is no Ethernet frame";

  // Unchecking ETHERNET in a stored profile discards what the rules kept.
  InstallRuleTree(nullptr);
  // The root of the protocol tree is disabled only while the profile is saved, then re-enabled, so
  // the check before loading shows that rules alone no longer drop the frame.
  PsGetProtocolTree()->Attributes.Disabled = 1;
  ASSERT_EQ(SaveProfile("disabled.zvo", ScratchDirectory()), PS_SUCCESS);
  PsGetProtocolTree()->Attributes.Disabled = 0;
  EXPECT_TRUE(Kept(other));
  ASSERT_EQ(LoadProfile("disabled.zvo", ScratchDirectory()), PS_SUCCESS);
  // After loading, the disabled ETHERNET node drops frames even though no rules are installed.
  EXPECT_FALSE(Kept(other));
  EXPECT_FALSE(Kept(ip));
}

TEST_F(ProfileCapture, APatternAnchoredOnTcpFindsTheDestinationPortBehindAnyIpHeader) {
  ZV_RULE_TREE* port = NewRuleNode();
  port->NodeType = ZV_RULE_MATCH;
  port->MatchType = ZV_MATCH_DATA_PATTERN;
  // The pattern offset is counted from the start of the TCP header wherever it lies, not from the
  // start of the frame.
  port->FromProtocol = ZV_PATTERN_FROM_PROTOCOL;
  port->PatternProtocol = FindHandle("TCP");
  ASSERT_NE(port->PatternProtocol, nullptr) << "tcpipdecode must be built into ../plugin/TCPIPdecode/";
  port->PatternOffset = 2;
  // Bytes 2 and 3 of a TCP header hold the destination port, so this pattern matches port 80.
  port->Pattern = {0x00, 0x50};
  InstallRuleTree(port);
  SaveAndReload("port.zvo");

  struct Case {
    Bytes options;
    WORD destinationPort;
    bool udp;
    bool kept;
  };
  // IP headers of 20, 24 and 40 bytes check that the anchor moves with the options; the UDP case
  // has no TCP header to anchor on and is dropped even for port 80.
  const Case cases[] = {
      {{}, 80, false, true},
      {{0x01, 0x01, 0x01, 0x01}, 80, false, true},
      {Bytes(20, 0x01), 80, false, true},
      {{}, 443, false, false},
      {{0x01, 0x01, 0x01, 0x01}, 443, false, false},
      {{}, 80, true, false},
  };
  for (const Case& c : cases) {
    Ipv4 ip;
    ip.options = c.options;
    if (c.udp) {
      Udp udp;
      udp.destinationPort = c.destinationPort;
      ip.payload = udp.Build();
    } else {
      Tcp tcp;
      tcp.destinationPort = c.destinationPort;
      ip.protocol = 6;
      ip.payload = tcp.Build();
    }
    PacketPtr packet = MakePacket(ip.Frame());
    // A context is passed here, unlike in Kept, so the decoded protocol path and offsets can be
    // checked.
    PACKET_ANALYST_CONTEXT context;
    int verdict = PsClassifyPacket(packet.get(), &context, false, nullptr);
    EXPECT_EQ(verdict != PS_PACKET_DROPPED, c.kept)
        << (c.udp ? "UDP" : "TCP") << " port " << c.destinationPort << " after " << 20 + c.options.size() << " bytes of IP";
    if (!c.udp && verdict != PS_PACKET_DROPPED) {
      EXPECT_EQ(PathNames(context.PathProtocols.data(), context.PathProtocols.size()),
                (std::vector<std::string>{"ETHERNET", "IP", "TCP"}));
      // 14 bytes of Ethernet header plus a 20-byte IP header put TCP at 34, plus any option bytes.
      EXPECT_EQ(context.PathOffsets.back(), 34 + c.options.size());
    }
  }
}

TEST_F(ProfileCapture, TheStoredIpTableReachesTheIpDecoder) {
  PROTOCOL_HANDLE ip = FindFilterProtocol("IP");
  ASSERT_NE(ip, nullptr);
  // The entry discards TCP frames sent from host A to host B.
  ASSERT_EQ(SetFilterTable(ip, {Entry(kInclude, &kHostA, &kHostB, 1, 6, ZV_ADDRESS_IP)}), PS_SUCCESS);
  ASSERT_EQ(SetFilterEnable(ip, 1), PS_SUCCESS);
  ASSERT_EQ(SaveProfile("ip.zvo", ScratchDirectory()), PS_SUCCESS);
  // Clearing the table and switch before loading shows that the loaded profile restores both.
  ASSERT_EQ(SetFilterTable(ip, {}), PS_SUCCESS);
  ASSERT_EQ(SetFilterEnable(ip, 0), PS_SUCCESS);
  ASSERT_EQ(LoadProfile("ip.zvo", ScratchDirectory()), PS_SUCCESS);

  Ipv4 tcpAtoB;
  tcpAtoB.protocol = 6;
  tcpAtoB.payload = Tcp().Build();
  Ipv4 udpAtoB;
  udpAtoB.payload = Udp().Build();
  Ipv4 tcpBtoA = tcpAtoB;
  // The same TCP frame sent the other way must not match an entry with direction 1.
  std::swap(tcpBtoA.source, tcpBtoA.destination);
  EXPECT_FALSE(Kept(tcpAtoB.Frame()));
  EXPECT_TRUE(Kept(udpAtoB.Frame())) << "the entry's type is TCP";
  EXPECT_TRUE(Kept(tcpBtoA.Frame())) << "the entry's direction is A to B";
}

}  // namespace
}  // namespace zv::test

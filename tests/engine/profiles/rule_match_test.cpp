// Evaluating the rule tree: protocol-path tests, data-pattern tests and the walk.
#include <gtest/gtest.h>

#include "engine/profiles/rule_tree.h"
#include "tests/engine/profiles/analysed_packet.h"
#include "tests/engine/profiles/rule_builders.h"

namespace zv::test {
namespace {

// TearDown removes the installed tree so the next test starts with none.
class RuleMatch : public testing::Test {
 protected:
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }
  void TearDown() override { InstallRuleTree(nullptr); }

  // PS_SUCCESS means the packet passes and PS_PACKET_DROPPED means it is filtered.
  static int Verdict(AnalysedPacket& packet) { return MatchRuleTree(packet.packet(), packet.context()); }
};

// An IPv4 frame with protocol 6 (TCP), a 20-byte IP header, source port 1025 and destination port
// 80. Its layers start at 0, 14 and 34.
const std::vector<BYTE> kTcpFrame = Ipv4Frame(6, 20, 1025, 80);

TEST_F(RuleMatch, NoTreePassesEverything) {
  AnalysedPacket packet(kTcpFrame, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}});
  ASSERT_EQ(GetRuleTree(), nullptr);
  EXPECT_EQ(Verdict(packet), PS_SUCCESS);
}

// One path-test case: the rule's path, its sub-protocol flag, the packet's layers with their
// offsets, the medium and the expected verdict.
struct PathCase {
  std::initializer_list<const char*> rule;
  BYTE includeSubProtocols;
  std::initializer_list<std::pair<const char*, DWORD>> packetPath;
  DWORD medium;
  int verdict;
};

// The rule's protocols must match the packet path from its first protocol, position by position.
// With the flag 1 the packet may continue below the rule's path; with 0 the lengths must be equal.
// A packet path shorter than the rule drops, as does the same protocol at another depth (IP after
// PPPoE SS) or a path rooted at IP.
TEST_F(RuleMatch, ProtocolPathComparesPositionsAndLength) {
  const PathCase cases[] = {
      {{"ETHERNET"}, 1, {{"ETHERNET", 0}}, ZV_MEDIUM_802_3, PS_SUCCESS},
      {{"ETHERNET"}, 1, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}}, ZV_MEDIUM_802_3, PS_SUCCESS},
      {{"ETHERNET"}, 1, {{"IP", 0}, {"TCP", 20}}, ZV_MEDIUM_CONNECTION_IP, PS_PACKET_DROPPED},
      {{"ETHERNET"}, 0, {{"ETHERNET", 0}}, ZV_MEDIUM_802_3, PS_SUCCESS},
      {{"ETHERNET"}, 0, {{"ETHERNET", 0}, {"IP", 14}}, ZV_MEDIUM_802_3, PS_PACKET_DROPPED},
      {{"ETHERNET", "IP", "TCP"}, 1, {{"ETHERNET", 0}, {"IP", 14}}, ZV_MEDIUM_802_3, PS_PACKET_DROPPED},
      {{"ETHERNET", "IP", "TCP"}, 0, {{"ETHERNET", 0}, {"IP", 14}}, ZV_MEDIUM_802_3, PS_PACKET_DROPPED},
      {{"ETHERNET", "IP", "TCP"}, 0, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}}, ZV_MEDIUM_802_3, PS_SUCCESS},
      {{"ETHERNET", "IP", "UDP"}, 1, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}}, ZV_MEDIUM_802_3, PS_PACKET_DROPPED},
      {{"ETHERNET", "IP"}, 1, {{"ETHERNET", 0}, {"PPPoE SS", 14}, {"IP", 22}}, ZV_MEDIUM_802_3, PS_PACKET_DROPPED},
  };
  for (const PathCase& c : cases) {
    InstallRuleTree(PathRule(c.rule, c.includeSubProtocols));
    AnalysedPacket packet(kTcpFrame, c.packetPath, c.medium);
    EXPECT_EQ(Verdict(packet), c.verdict) << FormatRuleNode(GetRuleTree()) << " include " << int(c.includeSubProtocols)
                                          << " path of " << packet.context()->PathProtocols.size();
  }
}

// The pattern must lie wholly inside the frame at bytes 12 and 13. A 14-byte frame still holds
// both bytes, a 13-byte frame cuts off the second, and changing byte 13 to 0x06 breaks the match.
TEST_F(RuleMatch, PatternFromPacketNeedsTheWholePatternInsideTheFrame) {
  InstallRuleTree(PatternRule(nullptr, 12, {0x08, 0x00}));
  std::vector<BYTE> exactly14(kTcpFrame.begin(), kTcpFrame.begin() + 14);
  std::vector<BYTE> only13(kTcpFrame.begin(), kTcpFrame.begin() + 13);
  std::vector<BYTE> arp = kTcpFrame;
  arp[13] = 0x06;
  const std::pair<std::vector<BYTE>, int> cases[] = {
      {kTcpFrame, PS_SUCCESS}, {exactly14, PS_SUCCESS}, {only13, PS_PACKET_DROPPED}, {arp, PS_PACKET_DROPPED}};
  for (const auto& [frame, verdict] : cases) {
    AnalysedPacket packet(frame, {{"ETHERNET", 0}});
    EXPECT_EQ(Verdict(packet), verdict) << "frame of " << frame.size() << " bytes";
  }
}

// The offset counts from the TCP layer's start, 14 + the IP header length. With 24 bytes of IP,
// TCP starts at 38 and bytes 40 and 41 must be 0x00 0x50 (port 80). Destination port 443 fails,
// and a UDP frame has no TCP layer to anchor on.
TEST_F(RuleMatch, PatternAnchoredOnTcpFindsTheDestinationPortWhateverTheIpHeaderLength) {
  InstallRuleTree(PatternRule("TCP", 2, {0x00, 0x50}));
  struct Case {
    std::vector<BYTE> frame;
    const char* transport;
    DWORD ipHeaderLength;
    int verdict;
  };
  const Case cases[] = {
      {Ipv4Frame(6, 20, 1025, 80), "TCP", 20, PS_SUCCESS},
      {Ipv4Frame(6, 24, 1025, 80), "TCP", 24, PS_SUCCESS},
      {Ipv4Frame(6, 60, 1025, 80), "TCP", 60, PS_SUCCESS},
      {Ipv4Frame(6, 20, 80, 443), "TCP", 20, PS_PACKET_DROPPED},
      {Ipv4Frame(17, 20, 1025, 80), "UDP", 20, PS_PACKET_DROPPED},
  };
  for (const Case& c : cases) {
    AnalysedPacket packet(c.frame, {{"ETHERNET", 0}, {"IP", 14}, {c.transport, 14 + c.ipHeaderLength}});
    EXPECT_EQ(Verdict(packet), c.verdict) << c.transport << " after " << c.ipHeaderLength << " bytes of IP";
  }
}

// An empty pattern matches when its start is no later than the frame's end. In a 54-byte frame,
// offset 54 passes and 55 drops; TCP at 34 plus 20 reaches 54 and passes, plus 21 drops. A
// protocol absent from the path drops.
TEST_F(RuleMatch, EmptyPatternMatchesEveryFrameReachingItsStart) {
  struct Case {
    const char* protocol;
    DWORD offset;
    size_t frameLength;
    int verdict;
  };
  const Case cases[] = {
      {nullptr, 54, 54, PS_SUCCESS},     {nullptr, 55, 54, PS_PACKET_DROPPED}, {nullptr, 0, 0, PS_SUCCESS},
      {"TCP", 20, 54, PS_SUCCESS},       {"TCP", 21, 54, PS_PACKET_DROPPED},
      {"IGMP", 0, 54, PS_PACKET_DROPPED},  // not on the packet's path
  };
  for (const Case& c : cases) {
    InstallRuleTree(PatternRule(c.protocol, c.offset, {}));
    std::vector<BYTE> frame(kTcpFrame.begin(), kTcpFrame.begin() + c.frameLength);
    AnalysedPacket packet(frame, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}});
    EXPECT_EQ(Verdict(packet), c.verdict) << (c.protocol ? c.protocol : "packet") << " + " << c.offset;
  }
}

// The starts are taken beyond 32 bits, so these cases land far past the frame. For example, 14 +
// 0xFFFFFFF4 is 2^32 + 2 rather than 2, and they must drop.
TEST_F(RuleMatch, PatternStartsThatOverflowThirtyTwoBitsNeverMatch) {
  // With 32-bit sums these would wrap to small starts inside the frame.
  struct Case {
    const char* protocol;
    DWORD offset;
    std::vector<BYTE> pattern;
  };
  const Case cases[] = {
      {"IP", 0xFFFFFFF4u, {kTcpFrame[2], kTcpFrame[3]}},  // 14 + offset wraps to 2
      {nullptr, 0xFFFFFFFFu, {kTcpFrame[0], kTcpFrame[1]}},  // offset + 2 wraps to 1
      {nullptr, 0xFFFFFFFEu, {kTcpFrame[0], kTcpFrame[1]}},  // offset + 2 wraps to 0
  };
  for (const Case& c : cases) {
    InstallRuleTree(PatternRule(c.protocol, c.offset, c.pattern));
    AnalysedPacket packet(kTcpFrame, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}});
    EXPECT_EQ(Verdict(packet), PS_PACKET_DROPPED) << std::hex << c.offset;
  }
  // A decoder reporting a layer beyond the captured bytes.
  InstallRuleTree(PatternRule("TCP", 0, {}));
  // A layer reported at offset 4000 lies beyond the frame, so even an empty pattern anchored there
  // drops.
  AnalysedPacket beyond(kTcpFrame, {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 4000}});
  EXPECT_EQ(Verdict(beyond), PS_PACKET_DROPPED);
}

// The walk follows branches until it reaches a leaf. Web traffic passes the path test and the port
// test and reaches PASS. Mail fails the port test and reaches FILTER. The bridge frame fails the
// path test and takes the false branch to PASS. TestRuleNode performs a single test and returns
// the branch it chose.
TEST_F(RuleMatch, FirstLeafReachedDecides) {
  // ETHERNET/IP/... ? (dst port 80 ? PASS : FILTER) : PASS
  ZV_RULE_TREE* port = PatternRule("TCP", 2, {0x00, 0x50});
  InstallRuleTree(PathRule({"ETHERNET", "IP"}, 1, port, RulePassLeaf()));
  AnalysedPacket web(Ipv4Frame(6, 20, 1025, 80), {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}});
  AnalysedPacket mail(Ipv4Frame(6, 20, 1025, 25), {{"ETHERNET", 0}, {"IP", 14}, {"TCP", 34}});
  AnalysedPacket bridge(kTcpFrame, {{"ETHERNET", 0}, {"LLC", 14}, {"BPDU", 17}});
  EXPECT_EQ(Verdict(web), PS_SUCCESS);
  EXPECT_EQ(Verdict(mail), PS_PACKET_DROPPED);
  EXPECT_EQ(Verdict(bridge), PS_SUCCESS);
  EXPECT_EQ(TestRuleNode(GetRuleTree(), web.packet(), web.context()), port);
  EXPECT_EQ(TestRuleNode(GetRuleTree(), bridge.packet(), bridge.context()), RulePassLeaf());
}

// An unknown node type, an unknown match type, or a chosen branch that is null makes TestRuleNode
// return null. The walk then ends as a pass, even though both leaves here are FILTER. Testing a
// leaf also returns null.
TEST_F(RuleMatch, UnknownNodesAndEmptyBranchesStopTheWalkAndPass) {
  AnalysedPacket packet(kTcpFrame, {{"ETHERNET", 0}, {"IP", 14}});
  ZV_RULE_TREE* unknownType = PathRule({"ETHERNET"}, 1, RuleFilterLeaf(), RuleFilterLeaf());
  unknownType->NodeType = 7;
  ZV_RULE_TREE* unknownMatch = PathRule({"ETHERNET"}, 1, RuleFilterLeaf(), RuleFilterLeaf());
  unknownMatch->MatchType = 2;
  ZV_RULE_TREE* emptyBranch = PathRule({"ETHERNET"}, 1, nullptr, RuleFilterLeaf());
  for (ZV_RULE_TREE* root : {unknownType, unknownMatch, emptyBranch}) {
    EXPECT_EQ(TestRuleNode(root, packet.packet(), packet.context()), nullptr);
    InstallRuleTree(root);
    EXPECT_EQ(Verdict(packet), PS_SUCCESS);
  }
  EXPECT_EQ(TestRuleNode(RuleFilterLeaf(), packet.packet(), packet.context()), nullptr);
}

// A null packet means the context's own frame is tested. A packet given explicitly is tested
// instead, so the changed byte 13 makes it drop even with the first packet's context.
TEST_F(RuleMatch, AnEmptyPacketArgumentMeansTheContextsPacket) {
  InstallRuleTree(PatternRule(nullptr, 12, {0x08, 0x00}));
  AnalysedPacket packet(kTcpFrame, {{"ETHERNET", 0}});
  EXPECT_EQ(MatchRuleTree(nullptr, packet.context()), PS_SUCCESS);
  std::vector<BYTE> arp = kTcpFrame;
  arp[13] = 0x06;
  AnalysedPacket other(arp, {{"ETHERNET", 0}});
  EXPECT_EQ(MatchRuleTree(other.packet(), packet.context()), PS_PACKET_DROPPED);
}

}  // namespace
}  // namespace zv::test

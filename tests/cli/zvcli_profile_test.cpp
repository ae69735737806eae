// zvcli profile (write the factory profile, print a profile) and the --profile option of
// list, decode and export, run as the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "engine/addressbook/address_book.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/profiles/factory_profile.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/profile_format.h"
#include "engine/profiles/profile_name.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/engine/files/capture_fixtures.h"
#include "tests/engine/profiles/protocol_fixture.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  // The search restarts one past each match, so overlapping matches count: Count("aaa", "aa") is
  // 2.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ZvcliProfile : public testing::Test {
 protected:
  // The profiles are made in this process with protocols of the delivered decoders' names.
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }
  // Clears the installed rule tree so the next test starts with no rules.
  void TearDown() override { InstallRuleTree(nullptr); }

  // Both stations are the Any address of the given type, so the entry matches every pair.
  static ZV_ETHERNET_FILTER AnyPair(BYTE mode, WORD type, DWORD addressType, LONG direction) {
    ZV_ETHERNET_FILTER entry{};
    entry.Mode = mode;
    entry.Station1 = MakeNetworkAddress(addressType, ZV_ADDRESS_ANY, nullptr, "Any", "");
    entry.Station2 = MakeNetworkAddress(addressType, ZV_ADDRESS_ANY, nullptr, "Any", "");
    entry.Direction = direction;
    entry.FilterType = type;
    return entry;
  }

  // \ETHERNET\LLC ? FILTER : PASS, and ARP frames discarded by the Ethernet table.
  static std::string WriteFilteringProfile(const std::string& name) {
    // The match covers LLC and its sub-protocols. A match goes to FILTER, anything else to PASS.
    ZV_RULE_TREE* llc = NewRuleNode();
    llc->NodeType = ZV_RULE_MATCH;
    llc->IncludeSubProtocols = 1;
    llc->ProtocolPath = Path({"ETHERNET", "LLC"});
    llc->TrueBranch = RuleFilterLeaf();
    llc->FalseBranch = RulePassLeaf();
    InstallRuleTree(llc);
    // Ethernet type 0x0806 is ARP.
    FilterState("ETHERNET").table = {AnyPair(0, 0x0806, ZV_ADDRESS_MAC, 0)};
    FilterState("ETHERNET").enabled = 1;
    // The profile bytes come from the engine state set above. The name block is stamped on
    // afterwards.
    std::vector<BYTE> bytes = BuildProfileBytes();
    SetProfileNameBlock(bytes, "Filtering");
    std::string path = ScratchPath(name);
    WriteBytes(path, bytes);
    return path;
  }

  // Four frames: UDP, 802.3 with LLC, ARP, UDP again.
  static std::string WriteCapture() {
    Bytes ip = {0x45, 0, 0, 28, 0, 1, 0, 0, 64, 17, 0, 0, 192, 0, 2, 10, 198, 51, 100, 20,
                0x13, 0x88, 0, 53, 0, 8, 0, 0};
    ip.resize(46, 0);
    // 46 in the type field is below 1536, so it reads as an 802.3 length and the payload starts
    // with an LLC header.
    Bytes llc = {0xF0, 0xF0, 0x03};
    llc.resize(46, 0);
    auto frame = [](uint16_t type, const Bytes& payload) {
      static const uint8_t kAddresses[12] = {2, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0, 0x11, 0x22, 0x33, 0x44, 0x55};
      Bytes bytes(14 + payload.size());
      std::copy(std::begin(kAddresses), std::end(kAddresses), bytes.begin());
      bytes[12] = static_cast<uint8_t>(type >> 8);
      bytes[13] = static_cast<uint8_t>(type);
      std::copy(payload.begin(), payload.end(), bytes.begin() + 14);
      return bytes;
    };
    std::vector<PcapFrame> frames = {{1000, 0, frame(0x0800, ip), 0},
                                     {1001, 0, frame(46, llc), 0},
                                     {1002, 0, frame(0x0806, Bytes(46, 0)), 0},
                                     {1003, 0, frame(0x0800, ip), 0}};
    std::string path = ScratchPath("four.pcap");
    // Link type 1 is Ethernet.
    WritePcapWithLibpcap(path, 1, false, frames);
    return path;
  }
};

TEST_F(ZvcliProfile, WritesAndPrintsTheFactoryProfile) {
  std::string path = ScratchPath("factory.zvo");
  ZvcliResult written = RunZvcli({"profile", "--factory", path});
  ASSERT_EQ(written.exitCode, kExitOk) << written.err;
  // The file is byte for byte the engine's factory profile.
  EXPECT_EQ(ReadBytes(path), FactoryProfile());

  ZvcliResult printed = RunZvcli({"profile", path});
  ASSERT_EQ(printed.exitCode, kExitOk) << printed.err;
  EXPECT_EQ(printed.out,
            "Profile: no name\n"
            "Format: version 1, revision 4\n"
            "Protocols:\n"
            "  ETHERNET   color 0x008000\n"
            "  LLC        color 0x000000\n"
            "  SNAP       color 0x000000\n"
            "  BPDU       color 0x000000\n"
            "  PPPoE SS   color 0x000000\n"
            "  PPPoE DS   color 0x000000\n"
            "  LCP        color 0x000000\n"
            "  PAP        color 0x000000\n"
            "  IPCP       color 0x000000\n"
            "  IP         color 0x800000\n"
            "  TCP        color 0x800080\n"
            "  UDP        color 0x008080\n"
            "  ICMP       color 0xFF0000\n"
            "  IGMP       color 0xFF0000\n"
            "  ARP        color 0x0000FF\n"
            "  RARP       color 0x0000FF\n"
            "  DNS        color 0x000000\n"
            "  HTTP       color 0xFF00FF\n"
            "  FTP        color 0xFF00FF\n"
            "  FTP-DATA   color 0xFF00FF\n"
            "  IPX        color 0x000000\n"
            "Disabled protocol tree nodes:\n"
            "  (none)\n"
            "Ethernet filter: off, 0 entries\n"
            "IP filter: off, 0 entries\n"
            "Rules:\n"
            "  (none)\n");
}

TEST_F(ZvcliProfile, PrintsEverySettingOfAProfile) {
  ProtocolRecord(Protocol("IP"))->Attributes.TextColor = 0x800000;
  ProtocolRecord(Protocol("IP"))->Attributes.MarkSubProtocols = 1;
  std::vector<PROTOCOL_HANDLE> udp = Path({"ETHERNET", "IP", "UDP"});
  FindProtocolNode(udp.data(), udp.size())->Attributes.Disabled = 1;
  ZV_ETHERNET_FILTER named = AnyPair(1, 6, ZV_ADDRESS_IP, 1);
  const BYTE host[4] = {192, 0, 2, 10};
  // The name holds an escape character. It is printed as '.', seen as "Gateway.[2J" below.
  named.Station1 = MakeNetworkAddress(ZV_ADDRESS_IP, 0, host, "Gateway\x1b[2J", "");
  FilterState("IP").table = {named};
  FilterState("IP").enabled = 1;
  ZV_RULE_TREE* pattern = NewRuleNode();
  pattern->NodeType = ZV_RULE_MATCH;
  pattern->MatchType = ZV_MATCH_DATA_PATTERN;
  pattern->PatternOffset = 12;
  pattern->Pattern = {0x08, 0x00};
  pattern->RuleDescription = "From Packet, offset = 12, Length 2";
  // A null branch prints as "(empty)". The true branch prints before the false one.
  pattern->FalseBranch = nullptr;
  ZV_RULE_TREE* root = NewRuleNode();
  root->NodeType = ZV_RULE_MATCH;
  root->IncludeSubProtocols = 1;
  root->ProtocolPath = Path({"ETHERNET"});
  root->TrueBranch = pattern;
  InstallRuleTree(root);
  std::vector<BYTE> bytes = BuildProfileBytes();
  SetProfileNameBlock(bytes, "Office LAN");
  std::string path = ScratchPath("office.zvo");
  WriteBytes(path, bytes);

  ZvcliResult printed = RunZvcli({"profile", path});
  ASSERT_EQ(printed.exitCode, kExitOk) << printed.err;
  const std::string out = printed.out;
  EXPECT_EQ(out.substr(0, out.find("Protocols:")), "Profile: Office LAN\nFormat: version 1, revision 5\n");
  EXPECT_NE(out.find("  IP         color 0x800000, marks sub-protocols\n"), std::string::npos) << out;
  std::string tail = out.substr(out.find("Disabled protocol tree nodes:"));
  EXPECT_EQ(tail,
            "Disabled protocol tree nodes:\n"
            "  \\ETHERNET\\IP\\UDP\n"
            "Ethernet filter: off, 0 entries\n"
            "IP filter: on, 1 entry\n"
            "  Exclude Gateway.[2J(192.0.2.10) --> Any(Any IP Address) type 6\n"
            "Rules:\n"
            "  MATCH Protocol Path: \\ETHERNET\n"
            "    MATCH Data Pattern: From Packet, offset = 12, Length 2\n"
            "      PASS\n"
            "      (empty)\n"
            "    FILTER\n");
}

TEST_F(ZvcliProfile, ProfileOptionLeavesOutWhatTheCaptureTimePassDiscards) {
  std::string capture = WriteCapture();
  std::string profile = WriteFilteringProfile("filtering.zvo");

  ZvcliResult all = RunZvcli({"list", capture, "--csv"});
  ZvcliResult kept = RunZvcli({"list", capture, "--csv", "--profile", profile});
  ASSERT_EQ(all.exitCode, kExitOk) << all.err;
  ASSERT_EQ(kept.exitCode, kExitOk) << kept.err;
  // Header plus 4 rows against header plus 2: the LLC frame goes by the rule and the ARP frame by
  // the table.
  EXPECT_EQ(Count(all.out, "\n"), 5u);
  ASSERT_EQ(Count(kept.out, "\n"), 3u) << kept.out;
  // The kept packets are renumbered 1 and 2.
  EXPECT_NE(kept.out.find("\n1,\"192.0.2.10:5000\""), std::string::npos) << kept.out;
  EXPECT_NE(kept.out.find("\n2,\"192.0.2.10:5000\""), std::string::npos) << kept.out;
  // 1003 seconds is 00:16:43, the fourth frame's time.
  EXPECT_NE(kept.out.find("00:16:43.000"), std::string::npos) << "the second kept packet is the fourth one";

  ZvcliResult decoded = RunZvcli({"decode", "--profile", profile, capture});
  ASSERT_EQ(decoded.exitCode, kExitOk) << decoded.err;
  EXPECT_EQ(Count(decoded.out, "= Packet "), 2u);
  EXPECT_EQ(Count(decoded.out, "LLC"), 0u);
  ZvcliResult second = RunZvcli({"decode", capture, "-p", "2", "--profile", profile});
  ASSERT_EQ(second.exitCode, kExitOk) << second.err;
  // With a profile, -p counts kept packets, so packet 2 is the fourth frame, decoded as in the
  // full run.
  EXPECT_EQ(second.out, decoded.out.substr(decoded.out.find("========================= Packet 2")));
  // Only two packets are kept, so a third does not exist.
  EXPECT_EQ(RunZvcli({"decode", capture, "-p", "3", "--profile", profile}).exitCode, kExitFailure);

  std::string exported = ScratchPath("export.txt");
  ASSERT_EQ(RunZvcli({"export", capture, "--profile", profile, "--text", exported}).exitCode, kExitOk);
  EXPECT_EQ(Count(ReadText(exported), "= Packet "), 2u);

  ZvcliResult statistics = RunZvcli({"stats", capture, "--profile", profile});
  ASSERT_EQ(statistics.exitCode, kExitOk) << statistics.err;
  // 2 kept frames of 60 bytes each make 120.
  EXPECT_NE(statistics.out.find("\nETHERNET        2    120\n"), std::string::npos) << statistics.out;
  EXPECT_EQ(Count(statistics.out, "LLC"), 0u) << statistics.out;
  EXPECT_NE(RunZvcli({"stats", capture}).out.find("\nETHERNET        4    240\n"), std::string::npos);
}

TEST_F(ZvcliProfile, AProfileReportedAsCutShortExitsWith4) {
  std::vector<BYTE> whole = FactoryProfile();
  std::string path = ScratchPath("cut.zvo");
  size_t reportedCutShort = 0;
  // Cuts every 29 bytes from the header size onward, each resealed so its checksum holds. Only
  // cuts the reader reports as cut short are checked, and at least one must be.
  for (size_t length = kProfileHeaderSize; length < whole.size(); length += 29) {
    std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    PROFILE_HEADER header;
    ASSERT_TRUE(ReadProfileHeader(cut, &header));
    SealProfile(cut, header);  // a whole profile file by its checksum, its sections cut short
    WriteBytes(path, cut);
    ZvcliResult result = RunZvcli({"profile", path});
    if (result.out.find("cut short") == std::string::npos) continue;
    ++reportedCutShort;
    EXPECT_EQ(result.exitCode, kExitBadFile) << length << " bytes\n" << result.out;
    EXPECT_NE(result.err.find("is cut short"), std::string::npos) << result.err;
  }
  EXPECT_GT(reportedCutShort, 0u) << "no cut was reported as cut short";
}

TEST_F(ZvcliProfile, ExitCodesTellFailuresApart) {
  std::string capture = WriteCapture();
  std::string text = ScratchPath("text.zvo");
  WriteText(text, "not a profile");
  std::vector<BYTE> newer = FactoryProfile();
  newer[2] = 6;  // revision 6: listed, never loaded
  std::string revision6 = ScratchPath("revision6.zvo");
  WriteBytes(revision6, newer);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {
      {{"profile"}, kExitUsage},
      {{"profile", "a.zvo", "b.zvo"}, kExitUsage},
      {{"profile", "--factory"}, kExitUsage},
      {{"profile", "--factory", ScratchPath("no/such/dir/f.zvo")}, kExitWriteFailed},
      {{"profile", ScratchPath("missing.zvo")}, kExitMissingFile},
      {{"profile", text}, kExitBadFile},
      {{"list", capture, "--profile"}, kExitUsage},
      {{"list", capture, "--profile", text, "--profile", text}, kExitUsage},
      {{"list", capture, "--profile", ScratchPath("missing.zvo")}, kExitMissingFile},
      {{"decode", capture, "--profile", text}, kExitBadFile},
      {{"export", capture, "--text", ScratchPath("out.txt"), "--profile", revision6}, kExitBadFile},
  };
  for (const Case& c : cases) {
    ZvcliResult result = RunZvcli(c.arguments);
    std::string command;
    // Joins the arguments so a failure message shows which command was run.
    for (const std::string& argument : c.arguments) command += argument + " ";
    EXPECT_EQ(result.exitCode, c.exitCode) << command << "\n" << result.err;
  }
}

}  // namespace
}  // namespace zv::test

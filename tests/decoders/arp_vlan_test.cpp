// ARP and RARP messages and VLAN tags (single, stacked, with an 802.3 length), and every
// layer cut short.
#include <gtest/gtest.h>

#include "tests/decoders/exact_layer.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

class ArpVlan : public DeliveredDecoders {
 protected:
  void SetUp() override {
    DeliveredDecoders::SetUp();
    ASSERT_NE(FindHandle("ARP"), nullptr) << "arpdecode must be built into ../plugin/arpdecode/";
  }
};

// Bit offset where the layer after the 14-byte Ethernet header begins (112).
constexpr DWORD kLayerStart = 14 * 8;

// An Ethernet/IPv4 ARP message of the given operation.
Bytes ArpMessage(WORD operation, const Bytes& senderMac, const Bytes& senderIp, const Bytes& targetMac,
                 const Bytes& targetIp) {
  // Hardware type 1, protocol type 0x0800, address lengths 6 and 4, the operation, then the four
  // addresses: 8 + 20 = 28 bytes, the 224 bits of the ARP top row.
  return Concat({Word(1), Word(0x0800), {6, 4}, Word(operation), senderMac, senderIp, targetMac, targetIp});
}

// The two-byte tag control field, then the inner type, or an 802.3 length, for the payload.
Bytes VlanTag(WORD tagControl, WORD type, const Bytes& payload) {
  return Concat({Word(tagControl), Word(type), payload});
}

}  // namespace

TEST_F(ArpVlan, ArpRequestFieldsAndSummary) {
  Bytes zeros(6, 0);
  Bytes frame = EthernetFrame(kBroadcast, kStationA, 0x0806, ArpMessage(1, kStationA, kHostA, zeros, kHostB));
  // Every expected offset is counted from the start of the ARP layer at bit 112.
  const DWORD b = kLayerStart;
  const std::vector<FieldRow> expected = {
      {0, "ARP", "ARP", "ARP: Request: who has 198.51.100.20? Tell 192.0.2.10", b, 224, "ARP"},
      {1, "ARP", "Hardware Type", "Hardware Type = 1(Ethernet)", b, 16, "ARP"},
      {1, "ARP", "Protocol Type", "Protocol Type = 0x0800(Internet Protocol)", b + 16, 16, "ARP"},
      {1, "ARP", "Hardware Address Length", "Hardware Address Length = 6", b + 32, 8, "ARP"},
      {1, "ARP", "Protocol Address Length", "Protocol Address Length = 4", b + 40, 8, "ARP"},
      {1, "ARP", "Operation", "Operation = 1(Request)", b + 48, 16, "ARP"},
      {1, "ARP", "Sender Hardware Address", "Sender Hardware Address = 00:11:22:33:44:55", b + 64, 48, "ARP"},
      {1, "ARP", "Sender Protocol Address", "Sender Protocol Address = 192.0.2.10", b + 112, 32, "ARP"},
      {1, "ARP", "Target Hardware Address", "Target Hardware Address = 00:00:00:00:00:00", b + 144, 48, "ARP"},
      {1, "ARP", "Target Protocol Address", "Target Protocol Address = 198.51.100.20", b + 192, 32, "ARP"},
  };
  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  EXPECT_EQ(LayerRows(tree.rows, "ARP"), expected);
  SummaryResult summary = Summarize(frame);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "ARP"}));
  EXPECT_STREQ(summary.record->Source, "00:11:22:33:44:55");
  EXPECT_STREQ(summary.record->Destination, "*BROADCAST");
  EXPECT_STREQ(summary.record->Summary, "ARP: Request: who has 198.51.100.20? Tell 192.0.2.10");
  EXPECT_STREQ(summary.record->Protocol, "ARP");
}

TEST_F(ArpVlan, OperationsSayWhatTheyAskOrAnswer) {
  struct Case {
    WORD ethertype;
    WORD operation;
    const char* summary;
    const char* path;
  };
  // RARP uses ethertype 0x8035 with operations 3 and 4; operations 8 and 9 are inverse ARP; 77 has
  // no name and is reported as unknown.
  const Case cases[] = {
      {0x0806, 2, "ARP: Reply: 192.0.2.10 is at 00:11:22:33:44:55", "ARP"},
      {0x8035, 3, "RARP: Reverse Request: who is 02:AA:BB:CC:DD:EE? Tell 00:11:22:33:44:55", "RARP"},
      {0x8035, 4, "RARP: Reverse Reply: 02:AA:BB:CC:DD:EE is at 198.51.100.20", "RARP"},
      {0x0806, 8, "ARP: Inverse Request: who is 02:AA:BB:CC:DD:EE? Tell 00:11:22:33:44:55", "ARP"},
      {0x0806, 9, "ARP: Inverse Reply: 192.0.2.10 is at 00:11:22:33:44:55", "ARP"},
      {0x0806, 77, "ARP: Operation 77(Unknown)", "ARP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    Bytes frame = EthernetFrame(kStationB, kStationA, c.ethertype, ArpMessage(c.operation, kStationA, kHostA,
                                                                               kStationB, kHostB));
    SummaryResult summary = Summarize(frame);
    EXPECT_STREQ(summary.record->Summary, c.summary);
    EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", c.path}));
  }
}

TEST_F(ArpVlan, AddressesOfOtherLengthsShowAsHexBytes) {
  // Hardware type 32 and protocol 0x86DD with address lengths 2 and 3. Neither fits the 6-byte and
  // 4-byte layouts, so each address must print as plain hex bytes.
  Bytes message = Concat({Word(32), Word(0x86DD), {2, 3}, Word(1), {0xAB, 0xCD}, {1, 2, 3}, {0xEF, 0x01}, {4, 5, 6}});
  ExactResult result = DecodeExact(ethernet, EthernetFrame(kStationB, kStationA, 0x0806, message));
  ASSERT_EQ(result.treeStatus, PS_SUCCESS);
  std::vector<std::string> texts = result.Texts();
  for (const char* text : {"Hardware Type = 32(InfiniBand)", "Protocol Type = 0x86DD(IPv6)",
                           "Sender Hardware Address = AB:CD", "Sender Protocol Address = 01:02:03",
                           "Target Hardware Address = EF:01", "Target Protocol Address = 04:05:06"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
}

TEST_F(ArpVlan, SingleTagHandsTheInnerTypeOn) {
  Udp datagram;
  Ipv4 ip;
  ip.payload = datagram.Build();
  // Tag control 0xB064: the top three bits 101 give priority 5, the next bit sets DEI, and the low
  // 12 bits 0x064 give ID 100.
  Bytes frame = EthernetFrame(kStationB, kStationA, 0x8100, VlanTag(0xB064, 0x0800, ip.Build()));
  const DWORD b = kLayerStart;
  const std::vector<FieldRow> expected = {
      {0, "VLAN", "VLAN", "VLAN: ID = 100, Priority = 5, Type = 0x0800(Internet Protocol)", b, 32, "VLAN"},
      {1, "VLAN", "Priority", "Priority = .....101 : 5(Voice)", b + 5, 3, "VLAN"},
      {1, "VLAN", "DEI", "DEI = ....1... : Drop Eligible", b + 4, 1, "VLAN"},
      {1, "VLAN", "ID", "ID = 100(0x064)", b, 12, "VLAN"},
      {1, "VLAN", "Type", "Type = 0x0800(Internet Protocol)", b + 16, 16, "VLAN"},
  };
  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  EXPECT_EQ(LayerRows(tree.rows, "VLAN"), expected);
  SummaryResult summary = Summarize(frame);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "VLAN", "IP", "UDP"}));
  // Ethernet 14 bytes, tag 4, IPv4 header 20, so UDP starts at byte 38.
  EXPECT_EQ(summary.offsets, (std::vector<DWORD>{0, 14, 18, 38}));
  EXPECT_STREQ(summary.record->Source, "192.0.2.10:5000");
}

TEST_F(ArpVlan, StackedTagsAndLengthsAfterATag) {
  struct Case {
    const char* label;
    Bytes frame;
    std::vector<std::string> path;
    std::vector<std::string> vlanTops;
  };
  Bytes arp = ArpMessage(1, kStationA, kHostA, kStationB, kHostB);
  Bytes llc = {0x42, 0x42, 0x03, 0x01, 0x02};
  // Outer tag 0x00C8 (ID 200) leads through 0x8100 to an inner tag 0x012C (ID 300). The value 5 is
  // read as a length and hands on to LLC, while 0x88B5 has no decoder.
  const Case cases[] = {
      {"802.1ad outside 802.1Q",
       EthernetFrame(kStationB, kStationA, 0x88A8, VlanTag(0x00C8, 0x8100, VlanTag(0x012C, 0x0806, arp))),
       {"ETHERNET", "VLAN", "VLAN", "ARP"},
       {"VLAN: ID = 200, Priority = 0, Type = 0x8100(802.1Q Virtual LAN)",
        "VLAN: ID = 300, Priority = 0, Type = 0x0806(ARP)"}},
      {"an 802.3 length after the tag goes to LLC",
       EthernetFrame(kStationB, kStationA, 0x8100, VlanTag(0x0007, static_cast<WORD>(llc.size()), llc)),
       {"ETHERNET", "VLAN", "LLC"},
       {"VLAN: ID = 7, Priority = 0, Length = 5"}},
      {"an unknown inner type has no child",
       EthernetFrame(kStationB, kStationA, 0x8100, VlanTag(0x0001, 0x88B5, Text("data"))),
       {"ETHERNET", "VLAN"},
       {"VLAN: ID = 1, Priority = 0, Type = 0x88B5(Unknown)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Summarize(c.frame).path, c.path);
    std::vector<std::string> tops;
    for (const FieldRow& row : FieldTree(c.frame).rows) {
      // Only depth-0 VLAN rows are collected, giving one header line per tag, outermost first.
      if (row.depth == 0 && row.protocol == "VLAN") tops.push_back(row.text);
    }
    EXPECT_EQ(tops, c.vlanTops);
  }
  Bytes unknown = EthernetFrame(kStationB, kStationA, 0x8100, VlanTag(0x0001, 0x88B5, Text("data")));
  // With no child decoder, the 4 bytes "data" remain as a VLAN Data row.
  EXPECT_EQ(Row(FieldTree(unknown).rows, "VLAN Data").text, "VLAN Data: Length = 4(0x4)");
}

TEST_F(ArpVlan, EveryLayerCutShortStaysInsideTheBytes) {
  Bytes arp = ArpMessage(2, kStationA, kHostA, kStationB, kHostB);
  Bytes full = EthernetFrame(kStationB, kStationA, 0x8100, VlanTag(0x0064, 0x0806, arp));
  struct Cut {
    size_t length;
    std::vector<std::string> path;
    const char* mark;  // the malformed node's text, empty when none
  };
  // 17 bytes cut the 4-byte tag, so VLAN is never entered. At 25 bytes, ARP lacks its 8-byte fixed
  // part. From 26 bytes the fixed part is there but the addresses need 28, and at 46 the message
  // is complete.
  const Cut cuts[] = {
      {14 + 3, {"ETHERNET"}, "[Malformed or truncated: VLAN cannot decode the 3 bytes after this header]"},
      {14 + 4, {"ETHERNET", "VLAN"}, ""},
      {14 + 4 + 7, {"ETHERNET", "VLAN"}, "[Malformed or truncated: ARP cannot decode the 7 bytes after this header]"},
      {14 + 4 + 8, {"ETHERNET", "VLAN", "ARP"}, "[Malformed or truncated: the addresses end at byte 28, the message has 8]"},
      {14 + 4 + 27, {"ETHERNET", "VLAN", "ARP"}, "[Malformed or truncated: the addresses end at byte 28, the message has 27]"},
      {14 + 4 + 28, {"ETHERNET", "VLAN", "ARP"}, ""},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.length);
    ExactResult result = DecodeExact(ethernet, Bytes(full.begin(), full.begin() + cut.length));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, cut.path);
    EXPECT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(Row(result.rows, "Malformed").text, cut.mark);
  }
  // A 20-byte ARP message keeps its fixed part but not all addresses, so the summary names the
  // operation and says the addresses were not captured.
  ExactResult cutInAddresses = DecodeExact(ethernet, Bytes(full.begin(), full.begin() + 14 + 4 + 20));
  EXPECT_STREQ(cutInAddresses.summary->Summary, "ARP: Reply (addresses not captured)");
}

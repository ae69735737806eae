// The link-layer roots without an Ethernet header: Linux cooked capture v1 and v2, raw IP
// and BSD loopback hand their payload on, show their fields by name with their keys, and
// survive every cut of their frames.
#include <gtest/gtest.h>

#include "tests/decoders/every_cut.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// SetUp asserts that each of the five roots is registered before any test builds frames for it.
class LinkRoots : public TcpIpDecoders {
 protected:
  void SetUp() override {
    TcpIpDecoders::SetUp();
    for (const char* name : {"SLL", "SLL2", "RAWIP", "NULL", "LOOP"}) {
      ASSERT_NE(FindHandle(name), nullptr) << "linkdecode must be built into ../plugin/linkdecode/";
    }
  }
};

// Six address bytes and two zero bytes fill the cooked header's fixed 8-byte address field,
// whatever the length field says.
const Bytes kAddress = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x00};

// Packet type, hardware type, address length, the 8 address bytes and protocol make a 16-byte
// header before the payload.
Bytes CookedV1(WORD packetType, WORD hardwareType, WORD addressLength, WORD protocol, const Bytes& payload) {
  return Concat({Word(packetType), Word(hardwareType), Word(addressLength), kAddress, Word(protocol), payload});
}

// Protocol, two reserved zero bytes, interface index, hardware type, packet type, address length
// and the address make 20 bytes before the payload.
Bytes CookedV2(WORD protocol, DWORD interfaceIndex, WORD hardwareType, BYTE packetType, BYTE addressLength,
               const Bytes& payload) {
  return Concat({Word(protocol), Word(0), Dword(interfaceIndex), Word(hardwareType), {packetType, addressLength},
                 kAddress, payload});
}

// A tag control word and then 0x0800, so an IPv4 datagram follows the tag.
Bytes VlanTagged(const Bytes& datagram) { return Concat({Word(0x2064), Word(0x0800), datagram}); }

}  // namespace

TEST_F(LinkRoots, CookedHeadersHandThePayloadOnByProtocolType) {
  struct Case {
    const char* label;
    const char* root;
    Bytes frame;
    std::vector<std::string> path;
  };
  // An ARP request over Ethernet and IPv4 from kStationA and kHostA for kHostB, with the target
  // hardware address zero.
  const Bytes arp = Concat({Word(1), Word(0x0800), {6, 4}, Word(1), kStationA, kHostA, Bytes(6, 0), kHostB});
  // The path follows the protocol field, except that hardware type 824 stops it even for 0x0800,
  // and protocol 4 leads to LLC.
  const Case cases[] = {
      {"IPv4", "SLL", CookedV1(4, 1, 6, 0x0800, Ipv4UdpDatagram("query")), {"SLL", "IP", "UDP"}},
      {"ARP", "SLL", CookedV1(1, 1, 6, 0x0806, arp), {"SLL", "ARP"}},
      {"a VLAN tag", "SLL", CookedV1(0, 1, 6, 0x8100, VlanTagged(Ipv4UdpDatagram("query"))), {"SLL", "VLAN", "IP", "UDP"}},
      {"LLC after protocol 4", "SLL", CookedV1(0, 1, 6, 0x0004, {0xF0, 0xF0, 0x03, 0, 0}), {"SLL", "LLC"}},
      {"a netlink family is no Ethernet type", "SLL", CookedV1(4, 824, 0, 0x0800, Ipv4UdpDatagram("query")), {"SLL"}},
      {"an unknown type", "SLL", CookedV1(0, 1, 6, 0x88B5, Text("data")), {"SLL"}},
      {"IPv6 in version 2", "SLL2", CookedV2(0x86DD, 3, 1, 4, 6, Ipv6UdpDatagram("query")), {"SLL2", "IPv6", "UDP"}},
      {"IPv4 in version 2", "SLL2", CookedV2(0x0800, 1, 772, 0, 0, Ipv4UdpDatagram("query")), {"SLL2", "IP", "UDP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExactResult result = DecodeExact(FindHandle(c.root), c.frame);
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, c.path);
    // On failure, every text is printed so the layer that marked itself malformed can be seen.
    EXPECT_FALSE(HasMalformedRow(result)) << testing::PrintToString(result.Texts());
  }
}

TEST_F(LinkRoots, CookedFieldsAreNamedAndKeyed) {
  ExactResult v1 = DecodeExact(FindHandle("SLL"), CookedV1(4, 1, 6, 0x0800, Ipv4UdpDatagram("query")));
  // Address length 6 in the 8-byte field leaves 2 bytes, shown as unused.
  EXPECT_EQ(v1.LayerTexts("SLL"),
            (std::vector<std::string>{
                "SLL: Outgoing, Address Type = 1(Ethernet), Protocol = 0x0800(Internet Protocol)",
                "Protocol = 0x0800(Internet Protocol)",
                "Packet Type = 4(Outgoing)",
                "Link-layer Address Type = 1(Ethernet)",
                "Link-layer Address Length = 6",
                "Source = 02:11:22:33:44:55",
                "Unused = 2 bytes",
            }));
  EXPECT_EQ(v1.KeyValue("sll.pkttype"), "4");
  EXPECT_EQ(v1.KeyValue("sll.hatype"), "1");
  EXPECT_EQ(v1.KeyValue("sll.halen"), "6");
  EXPECT_EQ(v1.KeyValue("sll.src.eth"), "02:11:22:33:44:55");
  // Keys hold numbers in decimal, so protocol 0x0800 is 2048.
  EXPECT_EQ(v1.KeyValue("sll.etype"), "2048");
  // An IP key is found in the same result as the SLL keys, so every layer on the path is keyed
  // together.
  EXPECT_EQ(v1.KeyValue("ip.src"), "192.0.2.10");

  // Packet type 2 is Multicast; the interface index 7 is both shown and keyed.
  ExactResult v2 = DecodeExact(FindHandle("SLL2"), CookedV2(0x86DD, 7, 1, 2, 6, Ipv6UdpDatagram("query")));
  EXPECT_EQ(v2.LayerTexts("SLL2"), (std::vector<std::string>{
                                         "SLL2: Multicast, Address Type = 1(Ethernet), Protocol = 0x86DD(IPv6)",
                                         "Protocol = 0x86DD(IPv6)",
                                         "Reserved",
                                         "Interface Index = 7",
                                         "Packet Type = 2(Multicast)",
                                         "Link-layer Address Type = 1(Ethernet)",
                                         "Link-layer Address Length = 6",
                                         "Source = 02:11:22:33:44:55",
                                         "Unused = 2 bytes",
                                     }));
  EXPECT_EQ(v2.KeyValue("sll.ifindex"), "7");
  EXPECT_EQ(v2.KeyValue("sll.pkttype"), "2");
}

TEST_F(LinkRoots, CookedAddressesOfOtherLengthsAndPacketTypes) {
  struct Case {
    WORD packetType;
    WORD hardwareType;
    WORD addressLength;
    std::string typeRow;
    std::string sourceRow;
    std::string key;
    std::string keyValue;
  };
  // The source key follows the hardware type. 778 with 4 bytes reads as IPv4, so 02:11:22:33
  // becomes 2.17.34.51. Type 24 keys the bytes as hex.
  const Case cases[] = {
      {0, 1, 6, "Packet Type = 0(To us)", "Source = 02:11:22:33:44:55", "sll.src.eth", "02:11:22:33:44:55"},
      {1, 1, 6, "Packet Type = 1(Broadcast)", "Source = 02:11:22:33:44:55", "sll.src.eth", "02:11:22:33:44:55"},
      {3, 1, 6, "Packet Type = 3(Other host)", "Source = 02:11:22:33:44:55", "sll.src.eth", "02:11:22:33:44:55"},
      {9, 778, 4, "Packet Type = 9(Unknown)", "Source = 02:11:22:33", "sll.src.ipv4", "2.17.34.51"},
      {0, 24, 8, "Packet Type = 0(To us)", "Source = 02:11:22:33:44:55:00:00", "sll.src.unknown", "0211223344550000"},
      // A length beyond the 8-byte field shows the 8 bytes there are.
      {0, 24, 300, "Packet Type = 0(To us)", "Source = 02:11:22:33:44:55:00:00", "sll.src.unknown",
       "0211223344550000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeRow + ", " + c.sourceRow);
    ExactResult result =
        DecodeExact(FindHandle("SLL"), CookedV1(c.packetType, c.hardwareType, c.addressLength, 0x0800, {}));
    ASSERT_EQ(result.status, PS_SUCCESS);
    std::vector<std::string> texts = result.LayerTexts("SLL");
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.typeRow), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.sourceRow), texts.end());
    EXPECT_EQ(result.KeyValue(c.key), c.keyValue);
  }
  // No child decodes the unknown protocol 0x88B5, so SLL is the summary's protocol and its address
  // the source.
  ExactResult summary = DecodeExact(FindHandle("SLL"), CookedV1(4, 1, 6, 0x88B5, Text("data")));
  EXPECT_STREQ(summary.summary->Source, "02:11:22:33:44:55");
  EXPECT_STREQ(summary.summary->Protocol, "SLL");
}

TEST_F(LinkRoots, RawIpChoosesTheDecoderByTheVersionNibble) {
  ExactResult v4 = DecodeExact(FindHandle("RAWIP"), Ipv4UdpDatagram("query"));
  EXPECT_EQ(v4.path, (std::vector<std::string>{"RAWIP", "IP", "UDP"}));
  // Raw IP takes no bytes of its own: IP starts at 0 like the root, and UDP 20 bytes on.
  EXPECT_EQ(v4.pathOffsets, (std::vector<DWORD>{0, 0, 20}));
  EXPECT_FALSE(HasMalformedRow(v4));
  ExactResult v6 = DecodeExact(FindHandle("RAWIP"), Ipv6UdpDatagram("query"));
  EXPECT_EQ(v6.path, (std::vector<std::string>{"RAWIP", "IPv6", "UDP"}));
  EXPECT_EQ(v6.LayerTexts("Raw IP"), (std::vector<std::string>{"Raw IP: version 6(IPv6)"}));

  // 0x50 has version nibble 5. The 7 bytes, "stream" plus the first byte, are shown as data along
  // with a malformed row.
  ExactResult other = DecodeExact(FindHandle("RAWIP"), Concat({{0x50}, Text("stream")}));
  ASSERT_EQ(other.status, PS_SUCCESS);
  EXPECT_EQ(other.path, (std::vector<std::string>{"RAWIP"}));
  EXPECT_EQ(other.LayerTexts("Raw IP"),
            (std::vector<std::string>{"Raw IP: version 5(neither IPv4 nor IPv6)", "Raw IP Data: Length = 7",
                                      "[Malformed or truncated: the IP version is neither 4 nor 6]"}));
  // An empty frame has no version nibble and is refused with PS_INVALID_PACKET.
  EXPECT_EQ(DecodeExact(FindHandle("RAWIP"), {}).status, PS_INVALID_PACKET);
}

TEST_F(LinkRoots, LoopbackFamiliesInEitherByteOrder) {
  struct Case {
    const char* root;
    Bytes header;
    std::string familyRow;
    std::vector<std::string> path;
  };
  // NULL reads the family in whichever byte order gives a known value and names that order. LOOP
  // reads 2, 0, 0, 0 big-endian as 0x02000000 = 33554432.
  const Case cases[] = {
      {"NULL", {2, 0, 0, 0}, "Family = 2(IPv4), little-endian", {"NULL", "IP", "UDP"}},
      {"NULL", {0, 0, 0, 2}, "Family = 2(IPv4), big-endian", {"NULL", "IP", "UDP"}},
      {"NULL", {24, 0, 0, 0}, "Family = 24(IPv6, NetBSD, OpenBSD and BSD/OS), little-endian", {"NULL", "IPv6", "UDP"}},
      {"NULL", {28, 0, 0, 0}, "Family = 28(IPv6, FreeBSD and DragonFly BSD), little-endian", {"NULL", "IPv6", "UDP"}},
      {"NULL", {0, 0, 0, 30}, "Family = 30(IPv6, Darwin), big-endian", {"NULL", "IPv6", "UDP"}},
      {"LOOP", {0, 0, 0, 2}, "Family = 2(IPv4), big-endian", {"LOOP", "IP", "UDP"}},
      {"LOOP", {0, 0, 0, 24}, "Family = 24(IPv6, NetBSD, OpenBSD and BSD/OS), big-endian", {"LOOP", "IPv6", "UDP"}},
      // LOOP is always network order: these bytes are no family it knows.
      {"LOOP", {2, 0, 0, 0}, "Family = 33554432(Unknown), big-endian", {"LOOP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.familyRow);
    // The datagram follows the family: IPv6 when the expected path's second layer is IPv6, IPv4
    // otherwise.
    bool six = c.path.size() > 1 && c.path[1] == "IPv6";
    ExactResult result = DecodeExact(FindHandle(c.root), Concat({c.header, six ? Ipv6UdpDatagram("query") : Ipv4UdpDatagram("query")}));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.path, c.path);
    std::vector<std::string> texts = result.LayerTexts(c.root);
    // texts[0] is the layer's summary row, so the family row comes second.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], c.familyRow);
  }
  ExactResult keyed = DecodeExact(FindHandle("NULL"), Concat({{30, 0, 0, 0}, Ipv6UdpDatagram("query")}));
  EXPECT_EQ(keyed.KeyValue("null.family"), "30");
  // The summary's protocol is the top layer reached, UDP, not the root.
  EXPECT_STREQ(keyed.summary->Protocol, "UDP");
}

TEST_F(LinkRoots, EveryCutOfEveryRootsFrame) {
  struct Case {
    const char* root;
    Bytes frame;
    size_t header;
  };
  // The last number is each root's own header length. It is 16 and 20 for the cooked headers and 4
  // for the loopback family. It is 1 for raw IP, whose version nibble lies in the first byte.
  const Case cases[] = {
      {"SLL", CookedV1(4, 1, 6, 0x0800, Ipv4UdpDatagram("query")), 16},
      {"SLL2", CookedV2(0x86DD, 3, 1, 4, 6, Ipv6UdpDatagram("query")), 20},
      {"RAWIP", Ipv4UdpDatagram("query"), 1},
      {"RAWIP", Ipv6UdpDatagram("query"), 1},
      {"NULL", Concat({{2, 0, 0, 0}, Ipv4UdpDatagram("query")}), 4},
      {"LOOP", Concat({{0, 0, 0, 24}, Ipv6UdpDatagram("query")}), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // ExpectEveryCutMarked decodes each cut of the frame from the given root.
    ExpectEveryCutMarked(FindHandle(c.root), c.frame, c.header);
  }
}

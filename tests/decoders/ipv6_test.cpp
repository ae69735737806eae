// IPv6 with extension headers, ICMPv6, TCP and UDP over IPv6: the list's addresses,
// checksums over the IPv6 pseudo-header, fragments, and every layer cut short.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

// Every test here decodes IPv6 frames, so SetUp stops each test before any frame is built when the
// IPv6 decoder is not registered.
class Ipv6Decoders : public TcpIpDecoders {
 protected:
  void SetUp() override {
    TcpIpDecoders::SetUp();
    ASSERT_NE(FindHandle("IPv6"), nullptr) << "ipv6decode must be built into ../plugin/ipv6decode/";
  }
};

// kSource is always the sender. kRouter is the fixed header's destination when a routing header
// carries kDestination as the last hop.
const Bytes kSource = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};       // 2001:db8::10
const Bytes kDestination = {0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};  // 2001:db8:1::20
const Bytes kRouter = {0x20, 0x01, 0x0d, 0xb8, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};       // 2001:db8:2::1

// Writes the correct checksum at `offset` of an upper-layer message for the given ends.
Bytes WithChecksum(Bytes message, size_t offset, BYTE protocol, const Bytes& destination = kDestination) {
  // The checksum bytes are zeroed first so the sum covers the message with an empty checksum
  // field. A message passed in with a stale checksum still gets the right one.
  message[offset] = message[offset + 1] = 0;
  // The pseudo-header is source, destination, the upper-layer length as four bytes, and three zero
  // bytes before the protocol number. For UDP carrying "abc", the length is 8 + 3 = 11.
  Bytes pseudo = Concat({kSource, destination, Dword(static_cast<DWORD>(message.size())), {0, 0, 0, protocol},
                         message});
  WORD sum = OnesComplementSum(pseudo);
  // The sum is stored high byte first, in the network order of the checksum field.
  message[offset] = static_cast<BYTE>(sum >> 8);
  message[offset + 1] = static_cast<BYTE>(sum);
  return message;
}

// An Ethernet frame with an IPv6 header before `extensions` and `payload`; `next` is the
// fixed header's next-header value.
Bytes Ipv6Frame(BYTE next, const Bytes& extensions, const Bytes& payload, const Bytes& destination = kDestination) {
  // 0x60 puts version 6 in the top nibble, with traffic class and flow label zero. The payload
  // length counts extension headers and payload together: two 8-byte option headers before UDP
  // carrying "two" give 16 + 11 = 27. The hop limit is 64.
  Bytes header = Concat({{0x60, 0, 0, 0}, Word(static_cast<WORD>(extensions.size() + payload.size())), {next, 64},
                         kSource, destination});
  // The first station is the frame's destination and the second its source; 0x86DD is the IPv6
  // type.
  return EthernetFrame(kStationB, kStationA, 0x86DD, Concat({header, extensions, payload}));
}

Bytes UdpMessage(const Bytes& data) {
  // Ports 5000 to 5001 and a length of 8 plus the data. The checksum is left zero for WithChecksum
  // to fill at offset 6.
  return Concat({Word(5000), Word(5001), Word(static_cast<WORD>(8 + data.size())), Word(0), data});
}

Bytes TcpMessage() {
  // A 20-byte SYN segment from port 40000 to 80: 0x50 gives a data offset of five words and 0x02
  // the SYN flag. The checksum at offset 16 is left zero.
  return Concat({Word(40000), Word(80), Dword(1000), Dword(0), {0x50, 0x02}, Word(8192), Word(0), Word(0)});
}

// Type 128 with code 0, the checksum at offset 2, identifier 0x1234, sequence 7 and the text
// "ping".
Bytes EchoRequest() { return Concat({{128, 0}, Word(0), Word(0x1234), Word(7), Text("ping")}); }

// A frame decoded through a packet record, as the list and the tree decode it (TCP and
// UDP ask the packet whether it came from the connection monitor).
struct Decoded {
  int status = PS_FAILURE;
  int treeStatus = PS_FAILURE;
  std::vector<FieldRow> rows;
  std::vector<std::string> path;
  std::vector<DWORD> pathOffsets;
  std::string summary;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const FieldRow& row : rows) texts.push_back(row.text);
    return texts;
  }
};

// The field tree and the summary come from separate decodes of the same bytes, so status and
// treeStatus can differ and are checked on their own.
Decoded Decode(const Bytes& frame) {
  Decoded decoded;
  TreeResult tree = FieldTree(frame);
  SummaryResult summary = Summarize(frame);
  decoded.status = summary.status;
  decoded.treeStatus = tree.status;
  decoded.rows = tree.rows;
  decoded.path = summary.path;
  decoded.pathOffsets = summary.offsets;
  decoded.summary = summary.record->Summary;
  return decoded;
}

}  // namespace

TEST_F(Ipv6Decoders, FixedHeaderFieldsAndTheListsBracketedAddresses) {
  Bytes frame = Ipv6Frame(17, {}, WithChecksum(UdpMessage(Text("abc")), 6, 17));
  // Bit offsets count from the start of the frame, so b = 14 * 8 = 112 skips the Ethernet header.
  // The layer row spans 320 bits, the 40-byte fixed header.
  const DWORD b = 14 * 8;
  const std::vector<FieldRow> expected = {
      {0, "IPv6", "IPv6", "IPv6: 2001:db8::10 --> 2001:db8:1::20 Next Header = UDP, Payload Length = 11", b, 320,
       "IPv6"},
      {1, "IPv6", "Version", "Version = 6", b + 4, 4, "IPv6"},
      {1, "IPv6", "Traffic Class", "Traffic Class = 0x00(DSCP 0, ECN 0)", b, 16, "IPv6"},
      {1, "IPv6", "Flow Label", "Flow Label = 0x00000", b + 8, 24, "IPv6"},
      {1, "IPv6", "Payload Length", "Payload Length = 11(0x000B)", b + 32, 16, "IPv6"},
      {1, "IPv6", "Next Header", "Next Header = 17(UDP)", b + 48, 8, "IPv6"},
      {1, "IPv6", "Hop Limit", "Hop Limit = 64", b + 56, 8, "IPv6"},
      {1, "IPv6", "Source Address", "Source Address = 2001:db8::10", b + 64, 128, "IPv6"},
      {1, "IPv6", "Destination Address", "Destination Address = 2001:db8:1::20", b + 192, 128, "IPv6"},
  };
  TreeResult tree = FieldTree(frame);
  ASSERT_EQ(tree.status, PS_SUCCESS);
  EXPECT_EQ(LayerRows(tree.rows, "IPv6"), expected);
  SummaryResult summary = Summarize(frame);
  EXPECT_EQ(summary.path, (std::vector<std::string>{"ETHERNET", "IPv6", "UDP"}));
  // A UDP end is the bracketed address followed by the port, so the port's colon stays apart from
  // the address's colons.
  EXPECT_STREQ(summary.record->Source, "[2001:db8::10]:5000");
  EXPECT_STREQ(summary.record->Destination, "[2001:db8:1::20]:5001");
  Bytes echo = Ipv6Frame(58, {}, WithChecksum(EchoRequest(), 2, 58));
  // ICMPv6 has no ports, so its source is the bare address.
  EXPECT_STREQ(Summarize(echo).record->Source, "2001:db8::10");
  EXPECT_STREQ(Summarize(echo).record->Summary, "ICMPv6: Echo Request");
}

TEST_F(Ipv6Decoders, ChecksumsOverThePseudoHeaderAreCorrectOrSayWhatTheyShouldBe) {
  struct Case {
    const char* label;
    Bytes frame;
    const char* protocol;
    std::string status;
  };
  Bytes udp = WithChecksum(UdpMessage(Text("abc")), 6, 17);
  Bytes badUdp = udp;
  // Only the low bit of the checksum's second byte changes, so nothing but the checksum can be
  // wrong.
  badUdp[7] ^= 0x01;
  // This message keeps the zero checksum from UdpMessage. Over IPv6, zero is not taken as "no
  // checksum", so it expects the same text as a wrong checksum.
  Bytes zeroUdp = UdpMessage(Text("abc"));
  Bytes tcp = WithChecksum(TcpMessage(), 16, 6);
  Bytes badTcp = tcp;
  badTcp[16] ^= 0x80;
  Bytes echo = WithChecksum(EchoRequest(), 2, 58);
  Bytes badEcho = echo;
  badEcho[2] ^= 0x10;
  // Each incorrect case is compared with the text ChecksumShouldBe gives for the correctly summed
  // message and the offset of its checksum.
  auto should = ChecksumShouldBe;
  const Case cases[] = {
      {"UDP correct", Ipv6Frame(17, {}, udp), "UDP", "[Checksum: correct]"},
      {"UDP incorrect", Ipv6Frame(17, {}, badUdp), "UDP", should(udp, 6)},
      {"UDP zero is no checksum over IPv6", Ipv6Frame(17, {}, zeroUdp), "UDP", should(udp, 6)},
      {"TCP correct", Ipv6Frame(6, {}, tcp), "TCP", "[Checksum: correct]"},
      {"TCP incorrect", Ipv6Frame(6, {}, badTcp), "TCP", should(tcp, 16)},
      {"ICMPv6 correct", Ipv6Frame(58, {}, echo), "ICMPv6", "[Checksum: correct]"},
      {"ICMPv6 incorrect", Ipv6Frame(58, {}, badEcho), "ICMPv6", should(echo, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Decoded result = Decode(c.frame);
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(ChecksumText(result.rows, c.protocol), c.status);
  }
}

TEST_F(Ipv6Decoders, ExtensionHeadersRoutingToTheFinalDestinationAndFragments) {
  // Hop-by-hop (router alert) and destination options before UDP.
  Bytes hopByHop = {60, 0, 0x05, 0x02, 0x00, 0x00, 0x01, 0x00};
  // Next header 17, length 0 for 8 bytes, then a PadN option of four zero bytes.
  Bytes destinationOptions = {17, 0, 0x01, 0x04, 0, 0, 0, 0};
  Bytes udp = WithChecksum(UdpMessage(Text("two")), 6, 17);
  // Next header 0 starts the chain with hop-by-hop, whose own next header of 60 names the
  // destination options that follow.
  Decoded two = Decode(Ipv6Frame(0, Concat({hopByHop, destinationOptions}), udp));
  EXPECT_EQ(two.path, (std::vector<std::string>{"ETHERNET", "IPv6", "UDP"}));
  // UDP starts at 14 + 40 + 8 + 8 = 70 bytes, after both option headers.
  EXPECT_EQ(two.pathOffsets, (std::vector<DWORD>{0, 14, 70}));
  std::vector<std::string> texts = two.Texts();
  for (const char* text : {"Hop-by-Hop Options Header: Next Header = 60(IPv6-Opts), Length = 8",
                           "Router Alert = 0", "Destination Options Header: Next Header = 17(UDP), Length = 8",
                           "[Checksum: correct]"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }

  // A type 0 routing header with one segment left: the pseudo-header uses its last address.
  Bytes routing = Concat({{17, 2, 0, 1, 0, 0, 0, 0}, kDestination});
  // The checksum is summed with kDestination while the fixed header is addressed to kRouter. It
  // checks as correct only if the decoder takes the routing header's last address for the
  // pseudo-header.
  Bytes routed = WithChecksum(UdpMessage(Text("routed")), 6, 17, kDestination);
  Decoded viaRouter = Decode(Ipv6Frame(43, routing, routed, kRouter));
  EXPECT_EQ(ChecksumText(viaRouter.rows, "UDP"), "[Checksum: correct]");

  // Fragments: the first is handed on but its checksum cannot be verified; later ones are data.
  Bytes first = Concat({{17, 0}, Word(0x0001), Dword(0xABCDEF)});
  Decoded firstFragment = Decode(Ipv6Frame(44, first, udp));
  EXPECT_EQ(ChecksumText(firstFragment.rows, "UDP"), "[Checksum: not verified, the message is a fragment]");
  // 0x0030 >> 3 is an offset of 6 eight-byte units, 48 bytes, with the more-fragments bit clear. A
  // later fragment holds no upper header, so the path ends at IPv6, and its 10 bytes of text show
  // as IPv6 data.
  Bytes later = Concat({{17, 0}, Word(0x0030), Dword(0xABCDEF)});
  Decoded laterFragment = Decode(Ipv6Frame(44, later, Text("tail of it")));
  EXPECT_EQ(laterFragment.path, (std::vector<std::string>{"ETHERNET", "IPv6"}));
  EXPECT_EQ(Row(laterFragment.rows, "Fragment Offset").text, "Fragment Offset = 6(48 bytes)");
  EXPECT_EQ(Row(laterFragment.rows, "IPv6 Data").text, "IPv6 Data: Length = 10(0xA)");
}

TEST_F(Ipv6Decoders, NeighbourDiscoveryTargetsAndOptions) {
  // Type 135, code 0, checksum, four reserved bytes and the target, then an option of type 1 and
  // length 1. That length is 8 bytes: the two option bytes plus kStationA's six.
  Bytes solicitation = Concat({{135, 0}, Word(0), Dword(0), kDestination, {1, 1}, kStationA});
  Decoded result = Decode(Ipv6Frame(58, {}, WithChecksum(solicitation, 2, 58)));
  EXPECT_EQ(result.summary, "ICMPv6: Neighbor Solicitation for 2001:db8:1::20");
  std::vector<std::string> texts = result.Texts();
  for (const char* text : {"Target Address = 2001:db8:1::20", "Option: Source Link-layer Address(1), Length = 8",
                           "Link-layer Address = 00:11:22:33:44:55", "[Checksum: correct]"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  // The same message with option length 0, left without a checksum. The decoder reports the option
  // at byte 4 + 4 + 16 = 24, with the 8 option bytes remaining.
  Bytes zeroLength = Concat({{135, 0}, Word(0), Dword(0), kDestination, {1, 0}, kStationA});
  Decoded malformed = Decode(Ipv6Frame(58, {}, zeroLength));
  EXPECT_EQ(Row(malformed.rows, "Malformed").text,
            "[Malformed or truncated: the option at byte 24 has length 0, 8 bytes remain]");
}

TEST_F(Ipv6Decoders, EveryLayerCutShortStaysInsideTheBytesAndIsMarked) {
  // Next header 6, length 0 and a four-byte PadN, so TCP starts 48 bytes into the datagram.
  Bytes hopByHop = {6, 0, 0x01, 0x04, 0, 0, 0, 0};
  // The full frame is 14 + 40 + 8 + 20 = 82 bytes, and its payload length is 28.
  Bytes full = Ipv6Frame(0, hopByHop, Concat({WithChecksum(TcpMessage(), 16, 6)}));
  for (size_t length = 14; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    Decoded result = Decode(Bytes(full.begin(), full.begin() + length));
    ASSERT_EQ(result.status, PS_SUCCESS);
    EXPECT_EQ(result.treeStatus, PS_SUCCESS);
    size_t ipv6Bytes = length - 14;
    std::vector<std::string> expectedPath = {"ETHERNET"};
    // IPv6 enters the path only with its whole 40-byte fixed header. TCP enters only when all 20
    // of its header bytes follow the 8-byte hop-by-hop header.
    if (ipv6Bytes >= 40) expectedPath.push_back("IPv6");
    if (ipv6Bytes >= 48 + 20) expectedPath.push_back("TCP");
    EXPECT_EQ(result.path, expectedPath);
    // For a cut of 59 bytes, 45 datagram bytes remain and the hop-by-hop header at byte 40 is cut,
    // so the message names 45.
    if (ipv6Bytes >= 40 && ipv6Bytes < 48) {
      EXPECT_EQ(Row(result.rows, "Malformed").text,
                "[Malformed or truncated: the Hop-by-Hop Options Header at byte 40 does not fit in the " +
                    std::to_string(ipv6Bytes) + " bytes of the datagram]");
    }
    // Any cut after the fixed header and short of the full frame names the captured payload: at 64
    // datagram bytes, 24 were captured.
    if (ipv6Bytes >= 40 && ipv6Bytes < full.size() - 14) {
      std::string claim = "[Malformed or truncated: the payload length says 28 bytes, " +
                          std::to_string(ipv6Bytes - 40) + " were captured]";
      std::vector<std::string> texts = result.Texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), claim), texts.end());
    }
  }
  Decoded whole = Decode(full);
  // The whole frame, whose payload length matches, carries no malformed text.
  EXPECT_EQ(Row(whole.rows, "Malformed").text, "");
  EXPECT_EQ(ChecksumText(whole.rows, "TCP"), "[Checksum: correct]");
}

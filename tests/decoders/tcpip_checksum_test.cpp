// Checksums over IPv4: the header's own, TCP and UDP over the IPv4 pseudo-header, ICMP and
// IGMP over the message the IP header delimits; each correct, incorrect, or why it was
// not verified.
#include <gtest/gtest.h>

#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

class Ipv4Checksums : public TcpIpDecoders {};

// The datagram with its header checksum computed.
Bytes WithHeaderChecksum(Bytes datagram) {
  size_t headerLength = 4u * (datagram[0] & 0x0F);
  datagram[10] = datagram[11] = 0;
  WORD sum = OnesComplementSum(Bytes(datagram.begin(), datagram.begin() + headerLength));
  datagram[10] = static_cast<BYTE>(sum >> 8);
  datagram[11] = static_cast<BYTE>(sum);
  return datagram;
}

// The message with its checksum at `offset` computed, over the IPv4 pseudo-header when
// `protocol` is given (TCP, UDP) and over the message alone otherwise (ICMP, IGMP).
Bytes WithChecksum(Bytes message, size_t offset, std::optional<BYTE> protocol) {
  message[offset] = message[offset + 1] = 0;
  Bytes covered = message;
  if (protocol) {
    covered = Concat({kHostA, kHostB, {0, *protocol}, Word(static_cast<WORD>(message.size())), message});
  }
  WORD sum = OnesComplementSum(covered);
  message[offset] = static_cast<BYTE>(sum >> 8);
  message[offset + 1] = static_cast<BYTE>(sum);
  return message;
}

Bytes Flipped(Bytes bytes, size_t at) {
  bytes[at] ^= 0x40;
  return bytes;
}

Bytes Frame(const Ipv4& ip) { return EthernetFrame(kStationB, kStationA, 0x0800, WithHeaderChecksum(ip.Build())); }

Ipv4 Carrying(BYTE protocol, const Bytes& payload) {
  Ipv4 ip;
  ip.protocol = protocol;
  ip.payload = payload;
  return ip;
}

std::vector<FieldRow> Rows(const Bytes& frame) {
  TreeResult tree = FieldTree(frame);
  EXPECT_EQ(tree.status, PS_SUCCESS);
  return tree.rows;
}

}  // namespace

TEST_F(Ipv4Checksums, EachProtocolSaysCorrectOrWhatItShouldBe) {
  Bytes tcp = WithChecksum(Tcp{}.Build(), 16, 6);
  Bytes udp = WithChecksum(Udp{5000, 9999, {}, Text("abc")}.Build(), 6, 17);
  Bytes icmp = WithChecksum(Concat({{8, 0, 0, 0}, Word(0x0BAD), Word(1), Text("ping")}), 2, std::nullopt);
  Bytes igmp = WithChecksum(Concat({{0x11, 0, 0, 0}, {239, 1, 2, 3}}), 2, std::nullopt);
  Bytes header = WithHeaderChecksum(Carrying(6, tcp).Build());
  Bytes udpWithoutChecksum = udp;
  udpWithoutChecksum[6] = udpWithoutChecksum[7] = 0;
  struct Case {
    const char* label;
    Bytes frame;
    const char* protocol;
    std::string status;
  };
  const Case cases[] = {
      {"IP header correct", Frame(Carrying(6, tcp)), "IP", "[Checksum: correct]"},
      {"IP header incorrect", EthernetFrame(kStationB, kStationA, 0x0800, Flipped(header, 8)), "IP",
       ChecksumShouldBe(WithHeaderChecksum(Flipped(header, 8)), 10)},
      {"TCP correct", Frame(Carrying(6, tcp)), "TCP", "[Checksum: correct]"},
      {"TCP incorrect", Frame(Carrying(6, Flipped(tcp, 17))), "TCP", ChecksumShouldBe(tcp, 16)},
      {"UDP correct", Frame(Carrying(17, udp)), "UDP", "[Checksum: correct]"},
      {"UDP incorrect", Frame(Carrying(17, Flipped(udp, 9))), "UDP",
       ChecksumShouldBe(WithChecksum(Flipped(udp, 9), 6, 17), 6)},
      {"UDP zero means none over IPv4", Frame(Carrying(17, udpWithoutChecksum)), "UDP",
       "[Checksum: none, the sender did not compute one]"},
      {"ICMP correct", Frame(Carrying(1, icmp)), "ICMP", "[Checksum: correct]"},
      {"ICMP incorrect", Frame(Carrying(1, Flipped(icmp, 2))), "ICMP", ChecksumShouldBe(icmp, 2)},
      {"IGMP correct", Frame(Carrying(2, igmp)), "IGMP", "[Checksum: correct]"},
      {"IGMP incorrect", Frame(Carrying(2, Flipped(igmp, 7))), "IGMP",
       ChecksumShouldBe(WithChecksum(Flipped(igmp, 7), 2, std::nullopt), 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ChecksumText(Rows(c.frame), c.protocol), c.status);
  }
}

TEST_F(Ipv4Checksums, MessagesEndWhereTheIpHeaderSaysAndFragmentsAreNotVerified) {
  Bytes tcp = WithChecksum(Tcp{}.Build(), 16, 6);
  Bytes icmp = WithChecksum(Concat({{8, 0, 0, 0}, Word(0x0BAD), Word(1), Text("ping")}), 2, std::nullopt);
  // Ethernet padding after the datagram is not part of the message.
  Bytes padded = Concat({Frame(Carrying(1, icmp)), Bytes(20, 0xEE)});
  EXPECT_EQ(ChecksumText(Rows(padded), "ICMP"), "[Checksum: correct]");
  // A datagram cut by the capture cannot be verified.
  Bytes cut = Frame(Carrying(6, Concat({tcp, Text("payload")})));
  cut.resize(cut.size() - 3);
  EXPECT_EQ(ChecksumText(Rows(cut), "TCP"), "[Checksum: not verified, the message was not captured whole]");
  // The first fragment of several is handed on, its checksum not verified.
  Ipv4 first = Carrying(6, tcp);
  first.flagsAndFragment = 0x2000;  // more fragments
  EXPECT_EQ(ChecksumText(Rows(Frame(first)), "TCP"), "[Checksum: not verified, the message is a fragment]");
  Ipv4 firstIcmp = Carrying(1, icmp);
  firstIcmp.flagsAndFragment = 0x2000;
  EXPECT_EQ(ChecksumText(Rows(Frame(firstIcmp)), "ICMP"), "[Checksum: not verified, the message is a fragment]");
}

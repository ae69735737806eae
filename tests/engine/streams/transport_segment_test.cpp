// Reading frames as TCP segments and UDP datagrams: the link and network layers that lead
// to them, the ones that do not, and frames cut at every length.
#include <gtest/gtest.h>

#include "engine/streams/transport_segment.h"
#include "tests/engine/streams/stream_frames.h"

namespace zv::test::streams {
namespace {

// The segment points into its packet, so the two are kept together.
struct Reading {
  // The segment's payload pointer refers into this packet's frame, so the segment is only usable
  // while this packet lives.
  PacketPtr packet;
  TransportSegment segment;
  // Stays false unless ReadTransportSegment accepts the frame.
  bool read = false;
};

Reading ReadFrame(const Bytes& frame, DWORD medium = ZV_MEDIUM_802_3) {
  Reading reading;
  reading.packet = MakePacket(frame, medium);
  reading.read = ReadTransportSegment(reading.packet.get(), &reading.segment);
  return reading;
}

std::string PayloadOf(const TransportSegment& segment) {
  // Uses captured rather than payloadLength, so a cut payload gives only the bytes actually
  // present.
  return std::string(reinterpret_cast<const char*>(segment.payload), segment.captured);
}

// Inserts the bytes after the two 6-byte MAC addresses, so the frame's original EtherType follows
// them. {0x81, 0x00, 0x00, 0x05} becomes an 802.1Q tag in front of 0x0800.
Bytes WithEthernetType(const Bytes& frame, const Bytes& insertedAfterAddresses) {
  Bytes result(frame.begin(), frame.begin() + 12);
  result.insert(result.end(), insertedAfterAddresses.begin(), insertedAfterAddresses.end());
  result.insert(result.end(), frame.begin() + 12, frame.end());
  return result;
}

TEST(TransportSegment, ReadsTcpOverIpv4WithItsSequenceNumbersFlagsAndPayload) {
  // A sequence number near the top of the 32-bit range checks that all four bytes are read.
  Reading reading = ReadFrame(TcpFrame(kClient, kServer, 0xFFFFFFF0, 77, PSH | ACK, "hello"));
  ASSERT_TRUE(reading.read);
  const TransportSegment& segment = reading.segment;
  EXPECT_EQ(segment.kind, TransportKind::Tcp);
  EXPECT_EQ(segment.source.addressLength, 4);
  EXPECT_EQ(Bytes(segment.source.address, segment.source.address + 4), kClient.address);
  EXPECT_EQ(Bytes(segment.destination.address, segment.destination.address + 4), kServer.address);
  EXPECT_EQ(segment.source.port, 40000);
  EXPECT_EQ(segment.destination.port, 80);
  EXPECT_EQ(segment.sequence, 0xFFFFFFF0u);
  EXPECT_EQ(segment.acknowledgement, 77u);
  EXPECT_EQ(segment.tcpFlags, PSH | ACK);
  EXPECT_EQ(segment.payloadLength, 5u);
  EXPECT_EQ(PayloadOf(segment), "hello");
}

TEST(TransportSegment, ReadsUdpAndTcpOverIpv6) {
  Reading udpReading = ReadFrame(UdpFrame(kClient6, kServer6, "datagram"));
  ASSERT_TRUE(udpReading.read);
  const TransportSegment& udp = udpReading.segment;
  EXPECT_EQ(udp.kind, TransportKind::Udp);
  EXPECT_EQ(udp.source.addressLength, 16);
  EXPECT_EQ(Bytes(udp.destination.address, udp.destination.address + 16), kServer6.address);
  EXPECT_EQ(PayloadOf(udp), "datagram");
  Reading tcpReading = ReadFrame(TcpFrame(kClient6, kServer6, 1, 0, SYN));
  ASSERT_TRUE(tcpReading.read);
  const TransportSegment& tcp = tcpReading.segment;
  EXPECT_EQ(tcp.kind, TransportKind::Tcp);
  EXPECT_EQ(tcp.destination.port, 443);
  EXPECT_EQ(tcp.payloadLength, 0u);
}

TEST(TransportSegment, LeavesOutEthernetPaddingAfterTheIpPacket) {
  Bytes frame = UdpFrame(kClient, kServer, "ab");
  // The 44-byte frame (14 + 20 + 8 + 2) gets 16 bytes of 0xEE. The IP total length must bound the
  // payload, or the padding would show up in it.
  frame.resize(60, 0xEE);
  Reading reading = ReadFrame(frame);
  ASSERT_TRUE(reading.read);
  EXPECT_EQ(PayloadOf(reading.segment), "ab");
}

// Link and network headers in front of the same UDP datagram.
TEST(TransportSegment, FindsTheTransportBehindTagsPppoeExtensionHeadersAndRawIp) {
  Bytes udp6 = UdpFrame(kClient6, kServer6, "x");
  Bytes udp4 = UdpFrame(kClient, kServer, "x");
  // Dropping the 14-byte Ethernet header leaves the bare IP packet for the raw-IP medium.
  Bytes ip4(udp4.begin() + 14, udp4.end());
  Bytes ip6(udp6.begin() + 14, udp6.end());
  // IPv6 with a hop-by-hop header (8 bytes) and a destination options header (16 bytes) before UDP.
  Bytes extended = ip6;
  // Byte 6 of the IPv6 header is the next-header field.
  extended[6] = 0;  // next header: hop-by-hop
  // Next header 60 (destination options), length 0 gives 8 bytes. Option type 1 with length 4 pads
  // the remaining six bytes.
  Bytes hopByHop = {60, 0, 1, 4, 0, 0, 0, 0};
  // Next header 17 (UDP), length 1 gives (1 + 1) * 8 = 16 bytes. A padding option of 12 fills the
  // header after its first four bytes.
  Bytes destination = {17, 1, 1, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  extended.insert(extended.begin() + 40, destination.begin(), destination.end());
  // Both headers are inserted at offset 40, and this one goes in last, so hop-by-hop ends up
  // first, as the next-header chain requires.
  extended.insert(extended.begin() + 40, hopByHop.begin(), hopByHop.end());
  // The payload length grows by 24 bytes and is rewritten at offsets 4–5; otherwise it would end
  // before the UDP datagram.
  uint32_t payload = static_cast<uint32_t>(extended.size() - 40);
  extended[4] = static_cast<BYTE>(payload >> 8);
  extended[5] = static_cast<BYTE>(payload);
  // This is a PPPoE session header: version/type 0x11, code 0 and session 1. Its length counts the
  // IP packet plus the 2-byte PPP protocol field, where 0x0021 means IPv4.
  Bytes pppoe = Concat({{0x11, 0x00, 0x00, 0x01}, Be16(static_cast<uint32_t>(ip4.size() + 2)), {0x00, 0x21}, ip4});
  struct Case {
    const char* name;
    Bytes frame;
    DWORD medium;
    uint16_t port;
  } cases[] = {
      {"802.1Q tag", WithEthernetType(udp4, {0x81, 0x00, 0x00, 0x05}), ZV_MEDIUM_802_3, 80},
      {"stacked 802.1ad and 802.1Q tags", WithEthernetType(udp4, {0x88, 0xA8, 0x00, 0x07, 0x81, 0x00, 0x00, 0x05}),
       ZV_MEDIUM_802_3, 80},
      {"PPPoE session", EthernetFrame(kStationB, kStationA, 0x8864, pppoe), ZV_MEDIUM_802_3, 80},
      {"IPv6 extension headers", EthernetFrame(kStationB, kStationA, 0x86DD, extended), ZV_MEDIUM_802_3, 443},
      {"raw IPv4", ip4, ZV_MEDIUM_CONNECTION_IP, 80},
      {"raw IPv6", ip6, ZV_MEDIUM_CONNECTION_IP, 443},
      {"WAN medium", udp4, ZV_MEDIUM_WAN, 80},
  };
  for (const Case& c : cases) {
    // Names the failing case in each assertion message.
    SCOPED_TRACE(c.name);
    Reading reading = ReadFrame(c.frame, c.medium);
    ASSERT_TRUE(reading.read);
    const TransportSegment& segment = reading.segment;
    EXPECT_EQ(segment.kind, TransportKind::Udp);
    EXPECT_EQ(segment.destination.port, c.port);
    EXPECT_EQ(PayloadOf(segment), "x");
  }
}

TEST(TransportSegment, RefusesFramesThatHoldNoWholeTransportHeader) {
  Bytes tcp = TcpFrame(kClient, kServer, 1, 0, ACK, "data");
  Bytes fragment = tcp;
  // Byte 6 is the flags byte: 0x20 sets more-fragments in place of don't-fragment while leaving
  // the offset at 0.
  fragment[14 + 6] = 0x20;  // more fragments
  Bytes laterFragment = tcp;
  // Byte 7 holds the low bits of the fragment offset. Any nonzero offset means the frame does not
  // begin with the transport header.
  laterFragment[14 + 7] = 0x10;  // fragment offset 16 bytes
  Bytes shortDataOffset = tcp;
  // The high nibble of TCP byte 12 is the data offset in 32-bit words: 4 words make 16 bytes,
  // below the minimum of 20.
  shortDataOffset[14 + 20 + 12] = 0x40;  // 16-byte TCP header
  Bytes longDataOffset = tcp;
  // 15 words make 60 bytes, but the segment holds only 20 + 4.
  longDataOffset[14 + 20 + 12] = 0xF0;  // 60-byte header in a 24-byte segment
  Bytes udp = UdpFrame(kClient, kServer, "x");
  Bytes shortUdpLength = udp;
  // Offset 5 is the low byte of the UDP length; the high byte is 0, so the length becomes 7, less
  // than the 8-byte header.
  shortUdpLength[14 + 20 + 5] = 7;
  Bytes udp6 = UdpFrame(kClient6, kServer6, "x");
  Bytes ipv6Fragment = udp6;
  // Offset 6 of the IPv6 header is the next-header field, and 44 names a fragment header.
  ipv6Fragment[14 + 6] = 44;  // a fragment header that the payload does not hold
  Bytes notIp = EthernetFrame(kStationB, kStationA, 0x0806, Bytes(28, 0));
  // An EtherType field of 46 is at most 1500, so it reads as an 802.3 length, not a protocol type.
  Bytes llc = EthernetFrame(kStationB, kStationA, 46, Bytes(46, 0));
  struct Case {
    const char* name;
    Bytes frame;
    DWORD medium;
  } cases[] = {
      {"first fragment", fragment, ZV_MEDIUM_802_3},
      {"later fragment", laterFragment, ZV_MEDIUM_802_3},
      {"TCP header below 20 bytes", shortDataOffset, ZV_MEDIUM_802_3},
      {"TCP header beyond the segment", longDataOffset, ZV_MEDIUM_802_3},
      {"UDP length below its header", shortUdpLength, ZV_MEDIUM_802_3},
      {"IPv6 fragment header cut", ipv6Fragment, ZV_MEDIUM_802_3},
      {"ARP", notIp, ZV_MEDIUM_802_3},
      {"802.3 length", llc, ZV_MEDIUM_802_3},
      {"connection record medium", tcp, ZV_MEDIUM_CONNECTION_TCP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadFrame(c.frame, c.medium).read);
  }
}

// Cut at every length, a frame either gives no segment or one whose captured payload lies
// inside the bytes given (the sanitizers catch any read beyond them).
TEST(TransportSegment, NeverReachesPastAFrameCutAtAnyLength) {
  // Each frame ends in the same 8-byte payload "payload!".
  const Bytes frames[] = {TcpFrame(kClient6, kServer6, 5, 6, ACK, "payload!"),
                         TcpFrame(kClient, kServer, 5, 6, ACK, "payload!"), UdpFrame(kClient, kServer, "payload!")};
  for (const Bytes& whole : frames) {
    // Covers every length from the empty frame up to the whole frame.
    for (size_t length = 0; length <= whole.size(); ++length) {
      Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      PacketPtr packet = MakePacket(cut);
      TransportSegment segment;
      // Refusing is acceptable at any length; only accepted readings are checked.
      if (!ReadTransportSegment(packet.get(), &segment)) continue;
      // payloadLength comes from the headers, so it stays 8 even when bytes are missing.
      EXPECT_EQ(segment.payloadLength, 8u) << length;
      // whole.size() - 8 is where the payload starts. The IPv4 TCP frame has 62 bytes, so a cut at
      // 58 must give 4 captured bytes. Since the difference is unsigned, accepting a frame cut
      // inside its headers fails this check.
      EXPECT_EQ(segment.captured, length - (whole.size() - 8)) << length;
      if (segment.captured != 0) {
        // The captured payload must end exactly where the cut frame ends.
        EXPECT_EQ(segment.payload + segment.captured, packet->Frame + length);
      }
    }
  }
}

}  // namespace
}  // namespace zv::test::streams

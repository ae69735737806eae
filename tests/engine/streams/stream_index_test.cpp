// Stream numbers: one per conversation in both directions, counted per transport in the
// order of first appearance, and a new one for a TCP port pair opened again.
#include <gtest/gtest.h>

#include "engine/streams/stream_follow.h"
#include "engine/streams/stream_index.h"
#include "tests/engine/streams/stream_frames.h"

namespace zv::test::streams {
namespace {

// Each packet's stream as "tcp 0", "udp 1", or "-" for none.
std::vector<std::string> Numbers(const Capture& capture) {
  StreamIndex index;
  std::vector<std::string> numbers;
  for (const ZV_CATPURE_DATA_PACKET* packet : capture.Packets()) {
    std::optional<StreamId> stream = index.Add(packet);
    if (!stream) numbers.push_back("-");
    else numbers.push_back((stream->kind == TransportKind::Tcp ? "tcp " : "udp ") + std::to_string(stream->number));
  }
  return numbers;
}

using Streams = std::vector<std::string>;

const Host kOtherClient{{10, 0, 0, 3}, 40000};

TEST(StreamIndex, NumbersConversationsInOrderOfFirstPacketBothDirectionsAlike) {
  Capture capture;
  capture.Add(TcpFrame(kClient, kServer, 1, 0, SYN))
      .Add(UdpFrame(kClient, kServer, "udp first"))
      .Add(TcpFrame(kOtherClient, kServer, 1, 0, SYN))
      .Add(TcpFrame(kServer, kClient, 9, 2, SYN | ACK))
      .Add(EthernetFrame(kStationB, kStationA, 0x0806, Bytes(28, 0)))
      .Add(UdpFrame(kServer6, kClient6, "udp second"))
      .Add(UdpFrame(kServer, kClient, "udp first, answered"))
      .Add(TcpFrame(kServer, kOtherClient, 9, 2, SYN | ACK));
  EXPECT_EQ(Numbers(capture), (Streams{"tcp 0", "udp 0", "tcp 1", "tcp 0", "-", "udp 1", "udp 0", "tcp 1"}));
}

TEST(StreamIndex, GivesAPortPairOpenedAgainAfterItClosedANewNumber) {
  Capture capture;
  capture.Add(TcpFrame(kClient, kServer, 100, 0, SYN))
      .Add(TcpFrame(kClient, kServer, 100, 0, SYN))  // retransmitted SYN: same stream
      .Add(TcpFrame(kServer, kClient, 500, 101, SYN | ACK))
      .Add(TcpFrame(kClient, kServer, 101, 501, FIN | ACK))
      .Add(TcpFrame(kClient, kServer, 100, 0, SYN))  // the first SYN again, late: same stream
      .Add(TcpFrame(kClient, kServer, 9000, 0, SYN))  // a new connection on the same ports
      .Add(TcpFrame(kServer, kClient, 700, 9001, SYN | ACK))
      .Add(TcpFrame(kServer, kClient, 701, 9001, RST));
  EXPECT_EQ(Numbers(capture), (Streams{"tcp 0", "tcp 0", "tcp 0", "tcp 0", "tcp 0", "tcp 1", "tcp 1", "tcp 1"}));
}

TEST(StreamIndex, StreamOfPacketCountsOverTheListBeforeIt) {
  Capture capture;
  capture.Add(UdpFrame(kClient, kServer, "a"))
      .Add(TcpFrame(kClient, kServer, 1, 0, SYN))
      .Add(UdpFrame(kClient6, kServer6, "b"))
      .Add(TcpFrame(kServer, kClient, 1, 2, SYN | ACK));
  std::optional<StreamId> udp = StreamOfPacket(capture.Packets(), 2);
  ASSERT_TRUE(udp);
  EXPECT_EQ(udp->kind, TransportKind::Udp);
  EXPECT_EQ(udp->number, 1u);
  std::optional<StreamId> tcp = StreamOfPacket(capture.Packets(), 3);
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->kind, TransportKind::Tcp);
  EXPECT_EQ(tcp->number, 0u);
  EXPECT_FALSE(StreamOfPacket(capture.Packets(), 4));
}

}  // namespace
}  // namespace zv::test::streams

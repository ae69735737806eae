// Following a conversation: payload in order per direction, retransmissions and overlaps
// given once, gaps marked, SYN and FIN taking a sequence number each, sequence numbers
// wrapping, and hostile sequence numbers that must not cost memory.
#include <gtest/gtest.h>

#include "engine/streams/stream_follow.h"
#include "tests/engine/streams/stream_frames.h"

namespace zv::test::streams {
namespace {

// Each chunk as "node:bytes", a gap as "node:[N missing]".
std::vector<std::string> Chunks(const FollowedStream& stream) {
  std::vector<std::string> chunks;
  for (const FollowChunk& chunk : stream.chunks) {
    std::string text = std::to_string(chunk.node) + ":";
    // A nonzero missing count marks a gap, and its bytes are ignored.
    if (chunk.missing != 0) text += "[" + std::to_string(chunk.missing) + " missing]";
    else text.append(chunk.bytes.begin(), chunk.bytes.end());
    chunks.push_back(text);
  }
  return chunks;
}

std::vector<std::string> FollowTcp(const Capture& capture, uint32_t number = 0) {
  FollowedStream stream = FollowStream(capture.Packets(), {TransportKind::Tcp, number});
  // Checked here so that a stream that is not found fails the test instead of comparing as an
  // empty list.
  EXPECT_TRUE(stream.found);
  return Chunks(stream);
}

using Lines = std::vector<std::string>;

// The client's sequence numbers start at c, the server's at s; payload positions follow the SYNs.
struct Handshake {
  // The SYN uses one sequence number, so each side's payload starts at c + 1 and s + 1.
  uint32_t c, s;
  void Open(Capture& capture, const Host& client = kClient, const Host& server = kServer) const {
    capture.Add(TcpFrame(client, server, c, 0, SYN))
        .Add(TcpFrame(server, client, s, c + 1, SYN | ACK))
        .Add(TcpFrame(client, server, c + 1, s + 1, ACK));
  }
};

// "world\n" at c+7 is held until "hello " fills c+1..c+6. The repeat of "hello " adds nothing. The
// segment at c+4 repeats c+4..c+12 and adds only "more". The server's second "ok\n" is a
// retransmission and is dropped.
TEST(StreamFollow, PutsOutOfOrderSegmentsBackInOrderAndGivesRetransmissionsOnce) {
  Handshake h{1000, 5000};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, h.c + 7, h.s + 1, PSH | ACK, "world\n"))  // ahead of its turn
      .Add(TcpFrame(kClient, kServer, h.c + 1, h.s + 1, PSH | ACK, "hello "))
      .Add(TcpFrame(kClient, kServer, h.c + 1, h.s + 1, PSH | ACK, "hello "))  // retransmitted
      .Add(TcpFrame(kServer, kClient, h.s + 1, h.c + 13, PSH | ACK, "ok\n"))
      .Add(TcpFrame(kClient, kServer, h.c + 4, h.s + 4, PSH | ACK, "lo world\nmore"))  // overlaps, adds "more"
      .Add(TcpFrame(kServer, kClient, h.s + 1, h.c + 17, PSH | ACK, "ok\n"));  // again, after the client's data
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:hello ", "0:world\n", "1:ok\n", "0:more"}));
}

// "ABCDEF" covers 2..7, and "xxGH" covers 6..9. Positions 6 and 7 keep their first copy, E and F,
// so only "GH" is new.
TEST(StreamFollow, KeepsTheFirstCopyOfBytesThatArriveTwiceWithOtherContent) {
  Handshake h{1, 1};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, 2, 2, ACK, "ABCDEF"))
      .Add(TcpFrame(kClient, kServer, 6, 2, ACK, "xxGH"));
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:ABCDEF", "0:GH"}));
}

// "GET " covers c+1..c+4, and "tail" starts at c+15, so c+5..c+14 is a 10-byte hole. When the
// server acknowledges c+19, the held "tail" is released behind a gap mark.
TEST(StreamFollow, MarksAGapWhenThePeerAcknowledgesBytesTheCaptureLacks) {
  Handshake h{1000, 5000};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, h.c + 1, h.s + 1, PSH | ACK, "GET "))
      .Add(TcpFrame(kClient, kServer, h.c + 15, h.s + 1, PSH | ACK, "tail"))  // 10 bytes before it never captured
      .Add(TcpFrame(kServer, kClient, h.s + 1, h.c + 19, PSH | ACK, "reply"))  // acknowledges all 18
      .Add(TcpFrame(kClient, kServer, h.c + 19, h.s + 6, PSH | ACK, "next"));
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:GET ", "0:[10 missing]", "0:tail", "1:reply", "0:next"}));
}

// The server's "ok\n" ends at s+3, and the next data starts at s+9, leaving s+4..s+8 as 5 missing
// bytes. No acknowledgement covers them, so the gap is marked when the capture ends.
TEST(StreamFollow, MarksGapsThatNothingFilledAtTheEnd) {
  Handshake h{1000, 5000};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kServer, kClient, h.s + 1, h.c + 1, PSH | ACK, "ok\n"))
      .Add(TcpFrame(kServer, kClient, h.s + 9, h.c + 1, PSH | ACK, "after gap\n"))
      .Add(TcpFrame(kClient, kServer, h.c + 1, h.s + 4, FIN | ACK));
  EXPECT_EQ(FollowTcp(capture), (Lines{"1:ok\n", "1:[5 missing]", "1:after gap\n"}));
}

// "bye" fills c+1..c+3, and its FIN takes c+4, which is why the server acknowledges c+5. The final
// retransmission with its FIN adds nothing.
TEST(StreamFollow, CountsSynAndFinAsOneSequenceNumberEach) {
  Handshake h{10, 20};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, h.c + 1, h.s + 1, FIN | PSH | ACK, "bye"))
      .Add(TcpFrame(kServer, kClient, h.s + 1, h.c + 5, FIN | ACK))
      .Add(TcpFrame(kClient, kServer, h.c + 5, h.s + 2, ACK))
      .Add(TcpFrame(kClient, kServer, h.c + 1, h.s + 1, FIN | PSH | ACK, "bye"));  // retransmitted with its FIN
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:bye"}));
}

// Client payload starts at 0xFFFFFFF9, and its 10 bytes end at 0x00000002 after the wrap. "after"
// at 0x00000003 arrives first, is held, and follows them in order.
TEST(StreamFollow, FollowsSequenceNumbersAcrossTheirWrap) {
  Handshake h{0xFFFFFFF8u, 0x7FFFFFFFu};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, 0x00000003u, h.s + 1, PSH | ACK, "after"))  // 11 bytes in, past the wrap
      .Add(TcpFrame(kClient, kServer, 0xFFFFFFF9u, h.s + 1, PSH | ACK, "0123456789"))
      .Add(TcpFrame(kServer, kClient, h.s + 1, 0x00000008u, PSH | ACK, "got it"));
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:0123456789", "0:after", "1:got it"}));
}

// "near" fills 2..5, and "far" starts at 2 + 0x7FFFFF00, so the gap is 0x7FFFFF02 - 6 = 2147483388
// bytes. The gap is kept as a count, not as a buffer.
TEST(StreamFollow, ShowsAHugeGapAsACountWithoutHoldingMemoryForIt) {
  Handshake h{1, 1};
  Capture capture;
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, 2 + 0x7FFFFF00u, 2, ACK, "far"))
      .Add(TcpFrame(kClient, kServer, 2, 2, ACK, "near"));
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:near", "0:[2147483388 missing]", "0:far"}));
}

// The limit is 8 payload bytes plus the cost of two held segments. The SYN at 100 puts the payload
// start at 101. Holding "12345" at 111 and "67890" at 121 adds up to 10 bytes, which is over the
// limit. The earliest segment is then released behind a 10-byte gap (101..110).
TEST(StreamFollow, LetsHeldSegmentsGoWhenTheHoldLimitIsReached) {
  std::vector<FollowChunk> chunks;
  TcpDirection direction(0, chunks, 8 + 2 * TcpDirection::kHeldSegmentCost);
  Capture capture;
  capture.Add(TcpFrame(kClient, kServer, 100, 0, SYN))
      .Add(TcpFrame(kClient, kServer, 111, 0, ACK, "12345"))
      .Add(TcpFrame(kClient, kServer, 121, 0, ACK, "67890"));  // 10 bytes held: over the limit
  // The segments go straight into one TcpDirection, without FollowStream, so the hold limit can be
  // chosen.
  for (const ZV_CATPURE_DATA_PACKET* packet : capture.Packets()) {
    TransportSegment segment;
    ASSERT_TRUE(ReadTransportSegment(packet, &segment));
    direction.Add(segment);
  }
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].missing, 10u);
  EXPECT_EQ(std::string(chunks[1].bytes.begin(), chunks[1].bytes.end()), "12345");
  // Finish releases what is still held: the 5-byte gap 116..120, then "67890".
  direction.Finish();
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[2].missing, 5u);
  EXPECT_EQ(std::string(chunks[3].bytes.begin(), chunks[3].bytes.end()), "67890");
}

TEST(StreamFollow, MarksTheBytesACaptureCutShortLacks) {
  Handshake h{1, 1};
  Capture capture;
  h.Open(capture);
  // Cutting 4 bytes leaves "012345" at 2..7, so 8..11 are marked missing before "next" at 12. The
  // UDP datagram loses 2 of its 6 bytes in the same way.
  Bytes cut = TcpFrame(kClient, kServer, 2, 2, ACK, "0123456789");
  cut.resize(cut.size() - 4);
  capture.Add(cut).Add(TcpFrame(kClient, kServer, 12, 2, ACK, "next"));
  Bytes datagram = UdpFrame(kClient, kServer, "abcdef");
  datagram.resize(datagram.size() - 2);
  capture.Add(datagram);
  EXPECT_EQ(FollowTcp(capture), (Lines{"0:012345", "0:[4 missing]", "0:next"}));
  FollowedStream udp = FollowStream(capture.Packets(), {TransportKind::Udp, 0});
  EXPECT_EQ(Chunks(udp), (Lines{"0:abcd", "0:[2 missing]"}));
}

// Node 0 is whoever sent first, here the IPv6 server. The IPv4 datagram belongs to another stream
// and is not counted in packets.
TEST(StreamFollow, GivesUdpDatagramsInCaptureOrderWithTheFirstSenderAsNodeZero) {
  Capture capture;
  capture.Add(UdpFrame(kServer6, kClient6, "first"))
      .Add(UdpFrame(kClient, kServer, "other stream"))
      .Add(UdpFrame(kClient6, kServer6, "second"))
      .Add(UdpFrame(kServer6, kClient6, "third"));
  FollowedStream stream = FollowStream(capture.Packets(), {TransportKind::Udp, 0});
  ASSERT_TRUE(stream.found);
  EXPECT_EQ(stream.nodes[0].port, kServer6.port);
  EXPECT_EQ(stream.packets, 3u);
  EXPECT_EQ(Chunks(stream), (Lines{"0:first", "1:second", "0:third"}));
}

// TCP and UDP are numbered separately, so the UDP datagram does not take TCP number 0. TCP streams
// are numbered by first appearance: the IPv6 one is 0, the IPv4 one is 1, and there is no 2.
TEST(StreamFollow, TellsTcpAndUdpStreamsAndTheirNumbersApart) {
  Handshake h{1, 1};
  Capture capture;
  capture.Add(UdpFrame(kClient, kServer, "udp"));
  h.Open(capture, kClient6, kServer6);
  capture.Add(TcpFrame(kClient6, kServer6, 2, 2, ACK, "six"));
  h.Open(capture);
  capture.Add(TcpFrame(kClient, kServer, 2, 2, ACK, "four"));
  EXPECT_EQ(FollowTcp(capture, 0), (Lines{"0:six"}));
  EXPECT_EQ(FollowTcp(capture, 1), (Lines{"0:four"}));
  EXPECT_FALSE(FollowStream(capture.Packets(), {TransportKind::Tcp, 2}).found);
}

}  // namespace
}  // namespace zv::test::streams

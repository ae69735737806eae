// The follow texts: header, the two directions told apart, gaps, and the three forms.
#include <gtest/gtest.h>

#include "engine/streams/follow_text.h"
#include "tests/engine/streams/stream_frames.h"

namespace zv::test::streams {
namespace {

// A data chunk carries bytes and a zero missing count. A gap carries only its missing count and no
// bytes.
FollowChunk Data(uint8_t node, const std::string& text) {
  return FollowChunk{node, 0, Bytes(text.begin(), text.end())};
}
FollowChunk Gap(uint8_t node, uint64_t count) { return FollowChunk{node, count, {}}; }

// The one-SYN capture only supplies the stream's endpoints for the header. The chunks are then set
// by hand, so every format sees the same data, including the control bytes 0x01 and tab and a
// node-1 gap.
FollowedStream Sample() {
  Capture capture;
  capture.Add(TcpFrame(kClient, kServer, 1, 0, SYN));
  FollowedStream stream = FollowStream(capture.Packets(), {TransportKind::Tcp, 0});
  stream.chunks = {Data(0, "GET /\r\n\x01\t "), Data(1, "0123456789abcdefXY"), Gap(1, 3), Data(0, "ok")};
  return stream;
}

constexpr char kHeader[] =
    "\n===================================================================\n"
    "Follow: tcp,%s\n"
    "Filter: tcp.stream eq 0\n"
    "Node 0: 10.0.0.1:40000\n"
    "Node 1: 10.0.0.2:80\n";
constexpr char kRule[] = "===================================================================\n";

// The header stays well below 256 bytes; the format name fills its %s.
std::string Header(const char* format) {
  char text[256];
  std::snprintf(text, sizeof text, kHeader, format);
  return text;
}

// Ascii puts each chunk's length on its own line before the bytes. Node 1's lines get a leading
// tab. \x01 and tab both print as '.', while \r\n and space are kept, giving 10 bytes as "GET
// /\r\n.. ".
TEST(FollowText, AsciiGivesEachChunksLengthAndPrintableBytesWithTheSecondNodeIndented) {
  EXPECT_EQ(FollowStreamText(Sample(), FollowFormat::Ascii),
            Header("ascii") + "10\nGET /\r\n.. \n" + "\t18\n0123456789abcdefXY\n" + "\t[3 bytes missing]\n" +
                "2\nok\n" + kRule);
}

// Offsets are kept per direction: node 0's "ok" starts at 0x0a after its first 10 bytes. Each line
// holds 16 bytes, in hex groups of 8, with the text column split the same way. Trailing padding is
// dropped only when the line ends.
TEST(FollowText, HexCountsEachDirectionsOffsetIncludingItsGapsAndEndsLinesWithoutSpaces) {
  EXPECT_EQ(FollowStreamText(Sample(), FollowFormat::Hex),
            Header("hex") +
                "00000000  47 45 54 20 2f 0d 0a 01  09 20                    GET /... .\n"
                "\t00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  01234567 89abcdef\n"
                "\t00000010  58 59                                             XY\n"
                "\t[3 bytes missing]\n"
                "0000000a  6f 6b                                             ok\n" +
                kRule);
}

// Raw writes each chunk as lowercase hex digits with no separators. Gaps still appear as text.
TEST(FollowText, RawGivesEachChunkAsHexDigits) {
  EXPECT_EQ(FollowStreamText(Sample(), FollowFormat::Raw),
            Header("raw") + "474554202f0d0a010920\n\t303132333435363738396162636465665859\n" +
                "\t[3 bytes missing]\n6f6b\n" + kRule);
}

// UDP stream 1 is the second UDP conversation, the IPv6 one, so only "b" appears. IPv6 endpoints
// are bracketed before the port.
TEST(FollowText, NamesIpv6EndpointsAndUdpStreams) {
  Capture capture;
  capture.Add(UdpFrame(kClient, kServer, "a")).Add(UdpFrame(kClient6, kServer6, "b"));
  FollowedStream stream = FollowStream(capture.Packets(), {TransportKind::Udp, 1});
  std::string text = FollowStreamText(stream, FollowFormat::Ascii);
  EXPECT_NE(text.find("Follow: udp,ascii\nFilter: udp.stream eq 1\n"
                      "Node 0: [2001:db8::1]:40001\nNode 1: [2001:db8::2]:443\n1\nb\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace zv::test::streams

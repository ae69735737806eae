// Malformed marks: a frame cut at every byte of every layer keeps its tree inside the bytes
// it has and shows a "[Malformed or truncated: ...]" node (or, cut inside the Ethernet
// header, is refused whole), and the packet is marked; whole frames are not.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/dissection/malformed_mark.h"
#include "tests/decoders/tcpip_fixture.h"

using namespace zv::test;

namespace {

class MalformedMarks : public TcpIpDecoders {};

bool Marked(const Bytes& frame) {
  PacketPtr packet = MakePacket(frame);
  BYTE malformed = 2;
  EXPECT_EQ(PsIsPacketMalformed(packet.get(), &malformed), PS_SUCCESS);
  return malformed == 1;
}

std::vector<std::string> MalformedTexts(const std::vector<FieldRow>& rows) {
  std::vector<std::string> texts;
  for (const FieldRow& row : rows) {
    if (row.name == "Malformed") texts.push_back(row.protocol + ": " + row.text);
  }
  return texts;
}

// Every cut of the frame, from one byte short of the Ethernet header's end to one byte
// short of the whole, is marked and stays within its bytes.
void ExpectEveryCutMarked(const Bytes& whole) {
  EXPECT_FALSE(Marked(whole));
  EXPECT_TRUE(MalformedTexts(FieldTree(whole).rows).empty());
  for (size_t length = 1; length < whole.size(); ++length) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_TRUE(Marked(cut));
    TreeResult tree = FieldTree(cut);
    if (length < 14) {
      EXPECT_EQ(tree.status, PS_INVALID_PACKET);
      continue;
    }
    ASSERT_EQ(tree.status, PS_SUCCESS);
    EXPECT_FALSE(MalformedTexts(tree.rows).empty());
    for (const FieldRow& row : tree.rows) {
      EXPECT_LE(row.bitOffset + row.bitLength, 8 * length) << row;
    }
  }
}

}  // namespace

TEST_F(MalformedMarks, EveryCutOfATcpSegmentWithOptionsAndText) {
  Tcp segment;
  segment.destinationPort = 110;
  segment.options = {2, 4, 0x05, 0xB4, 1, 1, 1, 0};
  segment.payload = Text("+OK ready\r\n");
  Ipv4 ip;
  ip.protocol = 6;
  ip.options = {1, 1, 1, 0};
  ip.payload = segment.Build();
  ExpectEveryCutMarked(ip.Frame());
}

TEST_F(MalformedMarks, EveryCutOfUdpIcmpAndIgmpMessages) {
  for (const Bytes& frame : {Udp{5000, 9999, {}, Text("datagram")}.Frame(),
                             IpFrame(1, Concat({{8, 0, 0, 0}, Word(1), Word(2), Text("echo")})),
                             IpFrame(2, Concat({{0x22, 0, 0, 0}, Word(0), Word(1), {4, 0}, Word(0),
                                                {239, 1, 2, 3}}))}) {
    ExpectEveryCutMarked(frame);
  }
}

TEST_F(MalformedMarks, TheMarkSaysWhichLayerFailedAndWhy) {
  struct Case {
    const char* label;
    Bytes frame;
    std::vector<std::string> marks;
  };
  Bytes shortIp = Ipv4{}.Build();
  shortIp.resize(12);
  Bytes longClaim = Udp{5000, 9999, 40, Text("abc")}.Frame();
  Ipv4 cutDatagram;
  cutDatagram.payload = Udp{5000, 9999, {}, Text("abcdef")}.Build();
  Bytes cutFrame = cutDatagram.Frame();
  cutFrame.resize(cutFrame.size() - 2);
  const Case cases[] = {
      {"IP refuses 12 bytes", EthernetFrame(kStationB, kStationA, 0x0800, shortIp),
       {"Ethernet: [Malformed or truncated: IP cannot decode the 12 bytes after this header]"}},
      {"a UDP length beyond the datagram", longClaim,
       {"UDP: [Malformed or truncated: a field runs past the 11 bytes of this layer]"}},
      {"a datagram cut by the capture", cutFrame,
       {"IP: [Malformed or truncated: the datagram is longer than the bytes captured]",
        "UDP: [Malformed or truncated: a field runs past the 12 bytes of this layer]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MalformedTexts(FieldTree(c.frame).rows), c.marks);
    EXPECT_TRUE(Marked(c.frame));
  }
}

TEST_F(MalformedMarks, NoDecoderForTheMediumIsNoMark) {
  BYTE malformed = 2;
  EXPECT_EQ(PsIsPacketMalformed(MakePacket(Udp{}.Frame(), 99).get(), &malformed), PS_SUCCESS);
  EXPECT_EQ(malformed, 0);
  EXPECT_EQ(PsIsPacketMalformed(MakePacket(Udp{}.Frame()).get(), nullptr), PS_INVALID_PARAMETER);
}

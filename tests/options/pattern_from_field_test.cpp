// What "Set Data" takes from a decoded field: whole bytes from the frame or counted from
// the field's protocol, never past the frame's end.
#include <gtest/gtest.h>

#include <cstring>

#include "options/pattern_from_field.h"
#include "tests/decoders/tcpip_fixture.h"

namespace zv::test {
namespace {

// The frame's bytes hold their own indices, so each expected byte list names the frame positions
// taken.
TEST(PatternFromPacket, TakesTheFieldsWholeBytesCutAtTheFramesEnd) {
  Bytes frame(60);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>(i);
  PacketPtr packet = MakePacket(frame);
  struct Case { DWORD bitOffset, bitLength, offset; Bytes bytes; };
  // The start byte is the bit offset divided by 8, and the last byte is the one holding the
  // field's last bit. For example, bit 100 is byte 12 and bit 111 is byte 13. 32 bits at byte 58
  // would reach byte 61 but stop at 59. A field at byte 60 starts past the frame and takes
  // nothing. 0xFFFFFFF0 / 8 is 0x1FFFFFFE, and it also takes nothing.
  const Case cases[] = {
      {0, 12, 0, {0, 1}},        {100, 12, 12, {12, 13}}, {8, 8, 1, {1}},  {4, 1, 0, {0}},
      {58 * 8, 32, 58, {58, 59}}, {60 * 8, 16, 60, {}},   {0xFFFFFFF0u, 64, 0x1FFFFFFE, {}},
  };
  for (const Case& c : cases) {
    DataPatternChoice choice = PatternFromPacket(*packet, c.bitOffset, c.bitLength);
    EXPECT_EQ(choice.offset, c.offset) << c.bitOffset;
    EXPECT_EQ(choice.bytes, c.bytes) << c.bitOffset;
    EXPECT_EQ(choice.protocol, nullptr);
  }
  // The description gives the start byte and the count of bytes taken.
  EXPECT_EQ(PatternFromPacket(*packet, 0, 12).description, "From Packet, offset = 0, Length 2");
}

class PatternFromProtocolTest : public DeliveredDecoders {
 protected:
  // Builds a field on a named decoder. Its text points at text_, which is why the node is only
  // used while this fixture lives.
  ZV_PACKET_FIELD_NODE Field(const char* protocol, DWORD bitOffset, DWORD bitLength) {
    ZV_PACKET_FIELD_NODE node{};
    node.Protocol = FindHandle(protocol);
    node.BitOffset = bitOffset;
    node.BitLength = bitLength;
    node.FieldText.Data = text_;
    node.FieldText.Size = sizeof text_;
    return node;
  }
  char text_[32] = "Destination Port = 80";
};

TEST_F(PatternFromProtocolTest, CountsTheOffsetFromTheProtocolsFirstByte) {
  Tcp tcp;
  PacketPtr packet = MakePacket(tcp.Frame());
  DataPatternChoice choice;
  ZV_PACKET_FIELD_NODE port = Field("TCP", 36 * 8, 16);
  ASSERT_NE(port.Protocol, nullptr);
  ASSERT_TRUE(PatternFromProtocol(*packet, port, &choice));
  // The field starts at frame byte 36, and the offset 2 counts from TCP's first byte, so TCP
  // starts at frame byte 34. The two bytes 0x00 0x50 are port 80.
  EXPECT_EQ(choice.offset, 2u);
  EXPECT_EQ(choice.bytes, (Bytes{0x00, 0x50}));
  EXPECT_EQ(choice.protocol, port.Protocol);
  EXPECT_EQ(choice.description, "(TCP)--Destination Port = 80");
}

// A UDP frame has no TCP layer on its path, so a TCP field gives no choice.
TEST_F(PatternFromProtocolTest, ChoosesNothingForAProtocolOffThePath) {
  PacketPtr packet = MakePacket(Udp{}.Frame());
  DataPatternChoice choice;
  EXPECT_FALSE(PatternFromProtocol(*packet, Field("TCP", 36 * 8, 16), &choice));
  // The IP field at bit 0 lies before IP's first byte in the frame, so it is refused too. The
  // choice's bytes stay empty after both refusals.
  EXPECT_FALSE(PatternFromProtocol(*packet, Field("IP", 0, 16), &choice)) << "the field starts before its protocol";
  EXPECT_TRUE(choice.bytes.empty());
}

}  // namespace
}  // namespace zv::test

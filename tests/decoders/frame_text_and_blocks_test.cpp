// Framework pieces for texts taken from frames and for trees that hold more than one
// protocol's fields: frame bytes as text, IPv4 address texts, a block of fields under
// another FieldProtocol, a tree linked after a layer's top node, and references.
#include <gtest/gtest.h>

#include <string>

#include "engine/field_nodes.h"
#include "engine/host_interface.h"
#include "sdk/decoder.h"
#include "tests/support/analysis_helpers.h"

using namespace zv::decoder;

namespace {

// Prefills the buffer with 'X' so that any byte CopyFrameText leaves unset would show. The string
// is read up to the first zero, so this check needs the copy to put a terminator within size.
std::string FrameText(const std::vector<BYTE>& bytes, size_t size = 64) {
  std::vector<char> text(size, 'X');
  CopyFrameText(text.data(), size, FrameView(bytes.data(), static_cast<DWORD>(bytes.size())));
  return std::string(text.data());
}

}  // namespace

// Invalid bytes are replaced one at a time with the three-byte replacement sequence. The overlong
// pair gives two replacements, and the surrogate's three bytes give three. A lead byte cut off by
// the end gives one replacement for each byte present.
TEST(CopyFrameText, KeepsValidUtf8StopsAtZeroAndReplacesTheRest) {
  struct Case {
    const char* label;
    std::vector<BYTE> bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain", {'a', 'b', 'c'}, "abc"},
      {"stops at zero", {'a', 0, 'b'}, "a"},
      {"control bytes kept", {'a', '\t', 0x1B, 'b'}, "a\t\x1B" "b"},
      {"two-byte character", {0xC3, 0xA9}, "\xC3\xA9"},
      {"four-byte character", {0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
      {"stray continuation byte", {'a', 0x80, 'b'}, "a\xEF\xBF\xBD" "b"},
      {"byte never valid", {0xFF}, "\xEF\xBF\xBD"},
      {"overlong form", {0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", {0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"sequence cut by the end", {'x', 0xE2, 0x82}, "x\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"lead followed by zero", {0xE2, 0}, "\xEF\xBF\xBD"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameText(c.bytes), c.text) << c.label;
  }
}

// size counts the terminator. With size 3, 'abcd' keeps two bytes. After 'a', a two-byte character
// needs 1+2+1=4 bytes, so size 3 drops it whole. A replacement takes 3 bytes, so 'a' followed by
// one needs 5.
TEST(CopyFrameText, CutsAtAWholeCharacterWhenFull) {
  EXPECT_EQ(FrameText({'a', 'b', 'c', 'd'}, 3), "ab");
  EXPECT_EQ(FrameText({'a', 0xC3, 0xA9}, 3), "a");
  EXPECT_EQ(FrameText({'a', 0xC3, 0xA9}, 4), "a\xC3\xA9");
  EXPECT_EQ(FrameText({'a', 0xFF}, 4), "a");
  EXPECT_EQ(FrameText({'a', 0xFF}, 5), "a\xEF\xBF\xBD");
  // Size 1 leaves room only for the terminator.
  EXPECT_EQ(FrameText({'a'}, 1), "");
}

TEST(Ipv4AddressText, DottedDecimalFirstOctetFromTheHighByte) {
  EXPECT_STREQ(Ipv4AddressText(0xC0000201).c_str(), "192.0.2.1");
  EXPECT_STREQ(Ipv4AddressText(0).c_str(), "0.0.0.0");
  EXPECT_STREQ(Ipv4AddressText(0xFFFFFFFF).c_str(), "255.255.255.255");
  BYTE bytes[4] = {203, 0, 113, 45};
  // U32 reads in network order, so the bytes 203, 0, 113 and 45 become 0xCB00712D, whose high byte
  // prints first.
  EXPECT_STREQ(Ipv4AddressText(FrameView(bytes).U32(0)).c_str(), "203.0.113.45");
}

namespace {

struct BlockContext {
  LayerContext layer;
};

Protocol gOuter{"OUTERTEST", "Outer test", "Outer"};
Protocol gInner{"INNERTEST", "Inner test", "Inner"};
// The number of node allocations still allowed to succeed.
int gAllocationsLeft = -1;  // -1: never fail

// Lets gAllocationsLeft allocations succeed and fails every one after them. For example, with 2
// the third allocation fails. A negative count never fails.
int CountingAllocate(PROTOCOL_HANDLE protocol, ZV_PACKET_FIELD_NODE** node) {
  if (gAllocationsLeft == 0) return PS_INSUFFICIENT_MEMORY;
  if (gAllocationsLeft > 0) --gAllocationsLeft;
  return PsAllocateProtocolFieldNode(protocol, node);
}

// An outer layer of 4 header bytes with one field, a block of two fields shown as
// "Outer block", and the 6 bytes after the header described as an inner protocol.
void DescribeWithBlocks(const BlockContext& context, FieldTree& tree) {
  FieldNode* top = tree.Top(tree.Header(), "Outer");
  tree.Add(top, Bytes(0, 2), "First", "First");
  // Fields added after this call carry "Outer block" as their protocol text. The top node and
  // First, added before it, keep "Outer".
  tree.UseFieldProtocol("Outer block");
  FieldNode* block = tree.Add(top, Bytes(2, 2), "Block", "Block");
  // Bits(2, 0, 4) is four bits starting at bit 0 of byte 2. With a start of 2, its row is at bit
  // 32.
  SetReference(tree.Add(block, Bits(2, 0, 4), "Bits", "Bits"), "a defining document");
  LayerContext inner{};
  inner.headerLength = context.layer.length - 4;
  inner.length = context.layer.length - 4;
  // The inner tree starts 4 bytes after the outer start, which is byte 6 of the frame, and its
  // layer is the 6 bytes after the outer header. So "Clamped", at byte 1 for 20 bytes, is cut to 5
  // bytes: bit 56 for 40 bits.
  FieldTree innerTree(gInner, inner, tree.Start() + 4);
  FieldNode* innerTop = innerTree.Top(Bytes(0, 6), "Inner");
  innerTree.Add(innerTop, Bytes(1, 20), "Clamped", "Clamped");
  // Links the inner tree after the outer top, so top->Next is the inner top. The failure test
  // shows that both trees are freed when either one fails.
  tree.Append(innerTree);
}

class TreeBlocks : public testing::Test {
 protected:
  void SetUp() override {
    // Copies the engine's host record and swaps in the counting allocator, so only this copy
    // changes.
    host_ = *HostInterface();
    host_.PsAllocateProtocolFieldNode = CountingAllocate;
    AttachHost(&host_);
    // The handles point at two distinct records, so nodes from each tree can be told apart by
    // Protocol.
    gOuter.handle = reinterpret_cast<PROTOCOL_HANDLE>(&outer_);
    gInner.handle = reinterpret_cast<PROTOCOL_HANDLE>(&inner_);
    context_.layer.headerLength = 4;
    context_.layer.length = 10;
    gAllocationsLeft = -1;
  }
  // Detaches the host record, which is destroyed along with the fixture.
  void TearDown() override { AttachHost(nullptr); }

  // The start offset goes in as the query's 4-byte input, and the top node comes back through out.
  int Build(ZV_PACKET_FIELD_NODE** top, DWORD start = 2) {
    DWORD used = 0;
    return AnswerFieldTree(Query{&context_, PA_QUERY_FIELD_TREE, &start, sizeof start, top, sizeof *top, &used},
                           gOuter, DescribeWithBlocks);
  }

  PROTOCOL_ANALYST_HOST host_{};
  PROTOCOL_ANALYST_CHARACTERISTICS outer_{};
  PROTOCOL_ANALYST_CHARACTERISTICS inner_{};
  BlockContext context_{};
};

}  // namespace

// Start 2 puts everything 16 bits in, and the 4-byte header makes the top node 32 bits long.
TEST_F(TreeBlocks, BlockFieldsCarryTheirOwnProtocolTextAndTheLinkedTreeFollowsTheTop) {
  ZV_PACKET_FIELD_NODE* top = nullptr;
  ASSERT_EQ(Build(&top), PS_SUCCESS);
  std::vector<zv::test::FieldRow> rows;
  zv::test::FlattenNodes(top, 0, rows);
  const std::vector<zv::test::FieldRow> expected = {
      {0, "Outer", "Outer", "Outer", 16, 32, ""},
      {1, "Outer", "First", "First", 16, 16, ""},
      {1, "Outer block", "Block", "Block", 32, 16, ""},
      {2, "Outer block", "Bits", "Bits", 32, 4, ""},
      {0, "Inner", "Inner", "Inner", 48, 48, ""},
      {1, "Inner", "Clamped", "Clamped", 56, 40, ""},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(top->Protocol, gOuter.handle);
  EXPECT_EQ(top->Next->Protocol, gInner.handle);
  EXPECT_STREQ(top->FirstChild->Next->FirstChild->Reference, "a defining document");
  EXPECT_EQ(top->FirstChild->Reference, nullptr);
  PsFreeFieldNodes(top, 1, 1);
}

TEST_F(TreeBlocks, AFailureInEitherTreeFreesBothAndIsReturned) {
  // The allocations happen in this order: outer top, First, Block, Bits, inner top, Clamped. These
  // counts make the 1st, 3rd, 5th and 6th allocation fail.
  for (int allowed : {0, 2, 4, 5}) {  // outer top, block, inner top, inner field
    SCOPED_TRACE(allowed);
    gAllocationsLeft = allowed;
    // top starts as a non-null junk pointer, so the test sees the builder set it to null.
    ZV_PACKET_FIELD_NODE* top = reinterpret_cast<ZV_PACKET_FIELD_NODE*>(&context_);
    EXPECT_EQ(Build(&top), PS_INSUFFICIENT_MEMORY);
    EXPECT_EQ(top, nullptr);  // and LeakSanitizer sees every node freed
  }
}

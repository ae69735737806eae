// The decoder framework on its own: byte reads, texts, query forwarding, child lists and
// the field-tree builder's extents and failure rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dissection/field_nodes.h"
#include "engine/dissection/host_interface.h"
#include "sdk/decoder.h"
#include "tests/support/analysis_helpers.h"

using namespace zv::decoder;

// Character i shows bit i of the value, counting from the least significant bit and writing left
// to right. For example, 0x20 has bit 5 set, so position 5 is '1'. The width is capped at 32
// characters, so 99 gives 32, and a width of 0 gives an empty string.
TEST(BitString, ShowsTheChosenBitsAtTheirPlaces) {
  struct Case {
    DWORD value, first, last, width;
    const char* text;
  };
  const Case cases[] = {
      {0x20, 5, 5, 8, ".....1.."},
      {0x81, 0, 0, 8, "1......."},
      {0x81, 7, 7, 8, ".......1"},
      {0x0F, 0, 3, 8, "1111...."},
      {0x0A, 3, 1, 4, ".1.."},       // first above last: only the last bit
      {0xFF, 2, 40, 4, "..11"},      // last beyond the width becomes width - 1
      {0x80000000, 31, 31, 32, "...............................1"},
      {0x5, 0, 2, 0, ""},
      {0x5, 0, 2, 99, "101............................."},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(BitString(c.value, c.first, c.last, c.width).c_str(), c.text)
        << c.value << " " << c.first << ".." << c.last << " of " << c.width;
  }
}

// Only six 0xFF bytes give the broadcast text. A single differing byte makes it print as uppercase
// hex pairs.
TEST(HardwareAddressText, BroadcastOnlyWhenAllBytesAreFF) {
  const BYTE broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const BYTE almost[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  const BYTE station[6] = {0x00, 0x0a, 0x95, 0x9d, 0x68, 0x16};
  EXPECT_STREQ(HardwareAddressText(broadcast).c_str(), "*BROADCAST");
  EXPECT_STREQ(HardwareAddressText(almost).c_str(), "FF:FF:FF:FF:FF:FE");
  EXPECT_STREQ(HardwareAddressText(station).c_str(), "00:0A:95:9D:68:16");
}

// size counts the terminator, so 8 leaves 7 bytes of text. A character that would not fit whole is
// dropped whole: "abcdef" plus a two-byte character needs 9 bytes.
TEST(FormatText, CutsLongTextsAtACharacterBoundary) {
  struct Case {
    size_t size;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {8, "abcdefgh", "abcdefg"},
      {8, "abcdef\xC3\xA9", "abcdef"},         // a two-byte character would be cut
      {8, "abcde\xC3\xA9", "abcde\xC3\xA9"},     // it fits exactly
      {8, "abcd\xE2\x82\xAC!", "abcd\xE2\x82\xAC"},
      {8, "abcde\xE2\x82\xAC", "abcde"},
      {8, "abc\xF0\x9F\x98\x80xyz", "abc\xF0\x9F\x98\x80"},
      {8, "abcd\xF0\x9F\x98\x80", "abcd"},
      {1, "abc", ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // Prefilled with 'Z' so that a missing terminator would show in the comparison.
    std::memset(buffer, 'Z', sizeof buffer);
    FormatText(buffer, c.size, "%s", c.text);
    EXPECT_STREQ(buffer, c.expected) << c.text;
  }
  char number[32];
  // %u prints a value above 2^31 in full, without a sign.
  FormatText(number, sizeof number, "Cost=%u", 0x80000004u);
  EXPECT_STREQ(number, "Cost=2147483652");
}

// Each invalid byte becomes one replacement sequence, so F4 90 80 80, which lies beyond U+10FFFF,
// gives four. size counts the terminator: "abc" plus a 3-byte replacement needs 7, so size 6 keeps
// "abc", and "ab" plus a three-byte character needs 6, so size 5 keeps "ab".
TEST(CopyFrameText, KeepsValidUtf8AndReplacesEveryOtherByte) {
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* label;
    std::string bytes;
    size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {"plain text", "USER alice", 32, "USER alice"},
      {"two-, three- and four-byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 32,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a stray continuation byte", "a\x80" "b", 32, "a" + replacement + "b"},
      {"a lead byte without its continuation", "a\xC3", 32, "a" + replacement},
      {"an overlong form", "\xC0\xAF", 32, replacement + replacement},
      {"a surrogate", "\xED\xA0\x80", 32, replacement + replacement + replacement},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 32, replacement + replacement + replacement + replacement},
      {"NUL inside the bytes", std::string("a\0b", 3), 32, "a" + replacement + "b"},
      {"cut before a replacement that does not fit", "abc\xFF", 6, "abc"},
      {"cut before a character that does not fit", "ab\xE2\x82\xAC", 5, "ab"},
      {"nothing fits", "abc", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char buffer[32];
    std::memset(buffer, 'Z', sizeof buffer);
    CopyFrameText(buffer, c.size, FrameView(reinterpret_cast<const BYTE*>(c.bytes.data()),
                                            static_cast<DWORD>(c.bytes.size())));
    EXPECT_EQ(std::string(buffer), c.expected);
  }
}

TEST(IpAddressText, FirstOctetFromTheMostSignificantByte) {
  // The high byte 0xC0 prints first, as 192.
  EXPECT_STREQ(IpAddressText(0xC000020A).c_str(), "192.0.2.10");
  EXPECT_STREQ(IpAddressText(0xFFFFFFFF).c_str(), "255.255.255.255");
  EXPECT_STREQ(IpAddressText(0).c_str(), "0.0.0.0");
}

TEST(FrameView, ReadsLittleEndianValuesWithinTheBytes) {
  const BYTE bytes[] = {0x78, 0x56, 0x34, 0x12, 0x9A};
  FrameView view(bytes, sizeof bytes);
  // U32LittleEndian(1) reads bytes 1 to 4 least significant first: 56 34 12 9A gives 0x9A123456.
  // At offset 2 only three bytes remain, so the read gives 0 and marks the view truncated.
  EXPECT_EQ(view.U32LittleEndian(0), 0x12345678u);
  EXPECT_EQ(view.U32LittleEndian(1), 0x9A123456u);
  EXPECT_FALSE(view.Truncated());
  EXPECT_EQ(view.U32LittleEndian(2), 0u);
  EXPECT_TRUE(view.Truncated());
}

TEST(FrameView, ReadsNetworkOrderAndNeverPastTheEnd) {
  const BYTE bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  FrameView view(bytes, sizeof bytes);
  EXPECT_EQ(view.U8(4), 0x9A);
  EXPECT_EQ(view.U16(0), 0x1234);
  EXPECT_EQ(view.U32(1), 0x3456789Au);
  EXPECT_FALSE(view.Truncated());
  EXPECT_TRUE(view.Has(5));
  EXPECT_FALSE(view.Has(6));

  struct Read {
    const char* label;
    DWORD value;
  };
  // A separate view takes the reads past the end, so that view stays untruncated for the Copy and
  // From checks below.
  FrameView outside(bytes, sizeof bytes);
  const Read reads[] = {
      {"U8 at the end", outside.U8(5)},
      {"U16 straddling the end", outside.U16(4)},
      {"U32 straddling the end", outside.U32(2)},
      {"U32 at a huge offset", outside.U32(0xFFFFFFFE)},
  };
  for (const Read& read : reads) EXPECT_EQ(read.value, 0u) << read.label;
  EXPECT_TRUE(outside.Truncated());

  BYTE copy[4] = {1, 1, 1, 1};
  // A copy at offset 2 needs 4 bytes but only 3 remain. The call fails and zeroes the whole
  // destination.
  EXPECT_FALSE(view.Copy(2, copy));
  EXPECT_EQ(std::string(copy, copy + 4), std::string(4, '\0')) << "zero-filled, not partly copied";
  EXPECT_TRUE(view.Copy(1, copy));
  EXPECT_EQ(copy[3], 0x9A);

  // From(3) keeps the last 2 bytes and reads them from its own offset 0. From at or past the end,
  // even at the DWORD maximum, gives an empty view.
  EXPECT_EQ(view.From(3).Length(), 2u);
  EXPECT_EQ(view.From(3).U16(0), 0x789A);
  EXPECT_EQ(view.From(5).Length(), 0u);
  EXPECT_EQ(view.From(0xFFFFFFFF).Length(), 0u);
  EXPECT_EQ(view.Slice(1, 2).Length(), 2u);
  // A slice bounds reads to its own length. U16 at offset 1 of a 2-byte slice needs a third byte,
  // so it gives 0 even though the frame has that byte. Slice(4, 9) is clamped to the 1 byte left.
  EXPECT_EQ(view.Slice(1, 2).U16(1), 0);
  EXPECT_EQ(view.Slice(4, 9).Length(), 1u);
  // Null data gives an empty view, whatever length is passed.
  EXPECT_EQ(FrameView(nullptr, 10).Length(), 0u);
}

namespace {

// A child protocol that records the query it was forwarded.
Query gForwarded{};
// Copies every argument so the test can check what the child saw. It returns 42, a status the test
// can recognise as the child's.
int RecordQuery(void* context, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* used) {
  gForwarded = Query{context, code, in, inLength, out, outLength, used};
  return 42;
}

}  // namespace

// Codes 0x00 to 0x7F go to the child's QueryHandler, with the child's context in place of the
// head. Codes with bit 7 set return PS_UNSUPPORTED_QUERY without calling the child. A head with no
// child yields the second argument, which defaults to PS_UNSUPPORTED_QUERY, and a null context
// also gives PS_UNSUPPORTED_QUERY.
TEST(ForwardQuery, CodesWithoutBit7GoToTheChildOthersGet16) {
  PROTOCOL_ANALYST_CHARACTERISTICS child{};
  child.QueryHandler = RecordQuery;
  int childContext = 0;
  ZV_CONTEXT_HEAD head{&child, &childContext};
  BYTE in[4] = {};
  BYTE out[8] = {};
  DWORD used = 0;

  EXPECT_EQ(ForwardQuery(Query{&head, 0x7F, in, 4, out, 8, &used}), 42);
  EXPECT_EQ(gForwarded.context, &childContext);
  EXPECT_EQ(gForwarded.code, 0x7Fu);
  EXPECT_EQ(gForwarded.in, in);
  EXPECT_EQ(gForwarded.outLength, 8u);
  EXPECT_EQ(gForwarded.used, &used);

  // Clears the record so that a forwarded 0x80 or 0xD1 would show up as a nonzero code.
  gForwarded = Query{};
  EXPECT_EQ(ForwardQuery(Query{&head, 0x80, in, 4, out, 8, &used}), PS_UNSUPPORTED_QUERY);
  EXPECT_EQ(ForwardQuery(Query{&head, 0xD1, in, 4, out, 8, &used}), PS_UNSUPPORTED_QUERY);
  EXPECT_EQ(gForwarded.code, 0u) << "bit 7 codes never reach the child";

  ZV_CONTEXT_HEAD childless{nullptr, nullptr};
  EXPECT_EQ(ForwardQuery(Query{&childless, 3, nullptr, 0, nullptr, 0, &used}), PS_UNSUPPORTED_QUERY);
  EXPECT_EQ(ForwardQuery(Query{&childless, 3, nullptr, 0, nullptr, 0, &used}, PS_SUCCESS), PS_SUCCESS);
  EXPECT_EQ(ForwardQuery(Query{nullptr, 3, nullptr, 0, nullptr, 0, &used}), PS_UNSUPPORTED_QUERY);
}

// Only a full 4-byte input is read as the start offset. Three bytes, or a null input, give offset
// 0.
TEST(QueryStartOffset, ReadOnlyFromAFullDword) {
  const DWORD start = 0x01020304;
  EXPECT_EQ((Query{nullptr, 1, &start, 4, nullptr, 0, nullptr}.StartOffset()), start);
  EXPECT_EQ((Query{nullptr, 1, &start, 3, nullptr, 0, nullptr}.StartOffset()), 0u);
  EXPECT_EQ((Query{nullptr, 1, nullptr, 4, nullptr, 0, nullptr}.StartOffset()), 0u);
}

namespace {

struct WideContext {
  // Adds 200 bytes beyond the layer, all of which must also come back zeroed when a block is
  // reused.
  LayerContext layer;
  BYTE bytes[200];
};

bool IsZeroFilled(const WideContext& context) {
  // Checks every byte of the object, padding included.
  const auto* bytes = reinterpret_cast<const BYTE*>(&context);
  return std::all_of(bytes, bytes + sizeof context, [](BYTE b) { return b == 0; });
}

}  // namespace

TEST(NewContext, EveryContextStartsZeroFilledWhenFreedBlocksAreReused) {
  // More contexts than the framework keeps per thread, freed and made again twice over.
  for (int round = 0; round < 3; ++round) {
    std::vector<WideContext*> contexts;
    for (int i = 0; i < 20; ++i) {
      WideContext* context = NewContext<WideContext>();
      ASSERT_NE(context, nullptr);
      EXPECT_TRUE(IsZeroFilled(*context)) << "round " << round << ", context " << i;
      // Each context is filled with 0xA5 before it is freed, so a reused block that was not zeroed
      // fails IsZeroFilled in the next round.
      std::memset(context, 0xA5, sizeof *context);
      contexts.push_back(context);
    }
    // All the contexts are freed together, so the next round's allocations can take the freed
    // blocks.
    for (WideContext* context : contexts) DeleteContext(context);
  }
}

namespace {

// A small protocol built on the framework, driven against the engine's host record with
// a node allocator that can be made to fail.
struct TestContext {
  LayerContext layer;
  BYTE value;
};

Protocol gTest{"FRAMEWORKTEST", "Framework test", "Test"};
int gAllocationsLeft = -1;  // -1: never fail
// The status ChildTree returns in place of building a node.
int gChildTreeStatus = PS_SUCCESS;

int CountingAllocate(PROTOCOL_HANDLE protocol, ZV_PACKET_FIELD_NODE** node) {
  if (gAllocationsLeft == 0) return PS_INSUFFICIENT_MEMORY;
  if (gAllocationsLeft > 0) --gAllocationsLeft;
  return PsAllocateProtocolFieldNode(protocol, node);
}

// Clears the out slot first, so a failing child leaves no pointer behind. On success it answers
// with one bare field node.
int ChildTree(void*, DWORD, const void*, DWORD, void* out, DWORD, DWORD*) {
  ZV_PACKET_FIELD_NODE** slot = static_cast<ZV_PACKET_FIELD_NODE**>(out);
  *slot = nullptr;
  if (gChildTreeStatus != PS_SUCCESS) return gChildTreeStatus;
  return PsAllocateFieldNode(slot);
}

void DescribeTest(const TestContext& context, FieldTree& tree) {
  // The top node spans the 2-byte header. With start 3, that is bit 24 for 16 bits.
  FieldNode* top = tree.Top(tree.Header(), "Test: %d", context.value);
  FieldNode* field = tree.Add(top, Bytes(0, 1), "Value", "Value = %d", context.value);
  // Bits(0, 3, 2) is bits 3 and 4 of byte 0, giving a row at bit 27 of length 2. BitString prints
  // the same bits of 0x18, which are both set.
  tree.Add(field, Bits(0, 3, 2), "", "%s", BitString(context.value, 3, 4, 8).c_str());
  // Bytes 1 to 100 run past the 6-byte layer, so the field is cut to 5 bytes, bit 32 for 40 bits.
  // The builder then adds a Malformed node under the top, spanning the header.
  tree.Add(top, Bytes(1, 100), "Beyond", "clamped");
  // Adds the payload, bytes 2 to 5, only when it is still undecoded. The child test shows that no
  // Data node appears once a child answers.
  if (tree.PayloadUndecoded()) tree.Add(top, tree.Payload(), "Data", "Data");
}

// The same fields, with the child's tree below the top node.
void DescribeTestWithChildBelow(const TestContext& context, FieldTree& tree) {
  DescribeTest(context, tree);
  // The child's tree then goes below the top node, after the fields and the Malformed mark,
  // instead of at the top's Next.
  tree.PlaceChildUnderTop();
}

class FieldTreeBuilder : public testing::Test {
 protected:
  void SetUp() override {
    host_ = *HostInterface();
    host_.PsAllocateProtocolFieldNode = CountingAllocate;
    AttachHost(&host_);
    gTest.handle = reinterpret_cast<PROTOCOL_HANDLE>(&characteristics_);
    // A 2-byte header in a 6-byte layer leaves a 4-byte payload. The value 0x18 prints as 24 in
    // the texts.
    context_.layer.headerLength = 2;
    context_.layer.length = 6;
    context_.value = 0x18;
    gAllocationsLeft = -1;
    gChildTreeStatus = PS_SUCCESS;
  }
  void TearDown() override { AttachHost(nullptr); }

  // start defaults to 3, so every field's row begins 24 bits after its byte place in the layer.
  int Build(ZV_PACKET_FIELD_NODE** top, DWORD start = 3,
            void (*describe)(const TestContext&, FieldTree&) = DescribeTest) {
    DWORD used = 0;
    return AnswerFieldTree(Query{&context_, PA_QUERY_FIELD_TREE, &start, sizeof start, top, sizeof *top, &used},
                           gTest, describe);
  }

  PROTOCOL_ANALYST_HOST host_{};
  PROTOCOL_ANALYST_CHARACTERISTICS characteristics_{};
  TestContext context_{};
};

}  // namespace

TEST_F(FieldTreeBuilder, PlacesFieldsFromTheStartOffsetAndClampsThemToTheLayer) {
  ZV_PACKET_FIELD_NODE* top = nullptr;
  ASSERT_EQ(Build(&top), PS_SUCCESS);
  std::vector<zv::test::FieldRow> rows;
  zv::test::FlattenNodes(top, 0, rows);
  const std::vector<zv::test::FieldRow> expected = {
      {0, "Test", "Test", "Test: 24", 24, 16, ""},
      {1, "Test", "Value", "Value = 24", 24, 8, ""},
      {2, "Test", "", "...11...", 27, 2, ""},
      {1, "Test", "Beyond", "clamped", 32, 40, ""},
      {1, "Test", "Data", "Data", 40, 32, ""},
      {1, "Test", "Malformed", "[Malformed or truncated: a field runs past the 6 bytes of this layer]", 24, 16, ""},
  };
  EXPECT_EQ(rows, expected) << "a field cut to the layer marks the layer";
  // Fields carry the layer's protocol handle.
  EXPECT_EQ(top->FirstChild->Protocol, gTest.handle);
  PsFreeFieldNodes(top, 1, 1);
}

TEST_F(FieldTreeBuilder, AFailedAllocationFreesTheLayerAndEmptiesThePointer) {
  // Each count fails a different allocation: 0 the top node, 1 the Value field, 2 its bit field,
  // and 4 the fifth allocation.
  for (int allowed : {0, 1, 2, 4}) {
    SCOPED_TRACE(allowed);
    gAllocationsLeft = allowed;
    // A non-null junk start value, so the test sees the builder clear it to null.
    ZV_PACKET_FIELD_NODE* top = reinterpret_cast<ZV_PACKET_FIELD_NODE*>(&context_);
    EXPECT_EQ(Build(&top), PS_INSUFFICIENT_MEMORY);
    EXPECT_EQ(top, nullptr);  // and LeakSanitizer sees every node freed
  }
}

TEST_F(FieldTreeBuilder, ChildTreeGoesToTheTopNodesNextAndItsFailureIsIgnored) {
  PROTOCOL_ANALYST_CHARACTERISTICS child{};
  child.QueryHandler = ChildTree;
  int childContext = 0;
  // The layer's head names the child protocol and its context, and the builder asks that child for
  // its tree.
  context_.layer.head = ZV_CONTEXT_HEAD{&child, &childContext};
  ZV_PACKET_FIELD_NODE* top = nullptr;
  ASSERT_EQ(Build(&top), PS_SUCCESS);
  ASSERT_NE(top->Next, nullptr);
  std::vector<zv::test::FieldRow> rows;
  zv::test::FlattenNodes(top, 0, rows);
  EXPECT_EQ(rows.size(), 6u) << "no data node when a child decodes the payload (the clamped field's mark stays)";
  PsFreeFieldNodes(top, 1, 1);

  // A child that fails to build its tree does not fail the layer. The build succeeds and top->Next
  // stays null.
  gChildTreeStatus = PS_INSUFFICIENT_MEMORY;
  ASSERT_EQ(Build(&top), PS_SUCCESS);
  EXPECT_EQ(top->Next, nullptr);
  PsFreeFieldNodes(top, 1, 1);
}

// Null handles are kept as entries. The answer writes whole handles only, as many as outLength
// holds: room for one and a half gives one, and a null out buffer gives none even with length 64.
TEST(ChildList, AnswersAsManyHandlesAsFit) {
  ChildList children;
  PROTOCOL_ANALYST_CHARACTERISTICS a{}, b{};
  children.Append(&a);
  children.Append(nullptr);
  children.Append(&b);
  PROTOCOL_HANDLE out[4] = {};
  // used starts at 99, so each answer must set it.
  DWORD used = 99;
  ASSERT_EQ(children.Answer(Query{nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, out, sizeof out, &used}), PS_SUCCESS);
  EXPECT_EQ(used, 3 * sizeof(PROTOCOL_HANDLE));
  EXPECT_EQ(out[0], &a);
  EXPECT_EQ(out[1], nullptr);
  EXPECT_EQ(out[2], &b);
  ASSERT_EQ(children.Answer(Query{nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, out, 2 * sizeof(PROTOCOL_HANDLE) - 1,
                                  &used}),
            PS_SUCCESS);
  EXPECT_EQ(used, sizeof(PROTOCOL_HANDLE));
  ASSERT_EQ(children.Answer(Query{nullptr, PA_QUERY_CHILD_PROTOCOLS, nullptr, 0, nullptr, 64, &used}), PS_SUCCESS);
  EXPECT_EQ(used, 0u);
}

TEST_F(FieldTreeBuilder, ChildTreeCanGoBelowTheTopNodeAfterItsFields) {
  PROTOCOL_ANALYST_CHARACTERISTICS child{};
  child.QueryHandler = ChildTree;
  int childContext = 0;
  context_.layer.head = ZV_CONTEXT_HEAD{&child, &childContext};
  ZV_PACKET_FIELD_NODE* top = nullptr;
  ASSERT_EQ(Build(&top, 3, DescribeTestWithChildBelow), PS_SUCCESS);
  EXPECT_EQ(top->Next, nullptr);
  std::vector<zv::test::FieldRow> rows;
  zv::test::FlattenNodes(top, 0, rows);
  // The five rows of this layer's own nodes come first. The sixth, at depth 1, is the child's bare
  // node, whose name is empty.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3].name, "Beyond");
  EXPECT_EQ(rows[4].name, "Malformed");
  EXPECT_EQ(rows[5].depth, 1) << "the child's top node follows the fields";
  EXPECT_EQ(rows[5].name, "");
  PsFreeFieldNodes(top, 1, 1);
}

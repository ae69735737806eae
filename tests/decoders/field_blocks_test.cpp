// Framework pieces for texts the frame holds as C strings and for trees that hold more
// than one protocol's fields: a block of fields under another FieldProtocol, a tree
// linked after a layer's top node, and references.
#include <gtest/gtest.h>

#include <string>

#include "engine/dissection/field_nodes.h"
#include "engine/dissection/host_interface.h"
#include "sdk/decoder.h"
#include "tests/support/analysis_helpers.h"

using namespace zv::decoder;

TEST(FrameViewBeforeZero, EndsAtTheFirstZeroByteOrTheEnd) {
  struct Case {
    std::vector<BYTE> bytes;
    DWORD length;
  };
  const Case cases[] = {{{'a', 'b', 0, 'c'}, 2}, {{0, 'a'}, 0}, {{'a', 'b'}, 2}, {{}, 0}};
  for (const Case& c : cases) {
    FrameView view(c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    FrameView text = view.BeforeZero();
    EXPECT_EQ(text.Length(), c.length);
    if (c.length != 0) {
      EXPECT_EQ(text.Data(), view.Data());
    }
  }
}

namespace {

struct BlockContext {
  LayerContext layer;
};

Protocol gOuter{"OUTERTEST", "Outer test", "Outer"};
Protocol gInner{"INNERTEST", "Inner test", "Inner"};
int gAllocationsLeft = -1;  // -1: never fail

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
  tree.UseFieldProtocol("Outer block");
  FieldNode* block = tree.Add(top, Bytes(2, 2), "Block", "Block");
  SetReference(tree.Add(block, Bits(2, 0, 4), "Bits", "Bits"), "a defining document");
  LayerContext inner{};
  inner.headerLength = context.layer.length - 4;
  inner.length = context.layer.length - 4;
  FieldTree innerTree(gInner, inner, tree.Start() + 4, tree.Flags());
  FieldNode* innerTop = innerTree.Top(Bytes(0, 6), "Inner");
  innerTree.Add(innerTop, Bytes(1, 20), "Clamped", "Clamped");
  tree.Append(innerTree);
}

class TreeBlocks : public testing::Test {
 protected:
  void SetUp() override {
    host_ = *HostInterface();
    host_.PsAllocateProtocolFieldNode = CountingAllocate;
    AttachHost(&host_);
    gOuter.handle = reinterpret_cast<PROTOCOL_HANDLE>(&outer_);
    gInner.handle = reinterpret_cast<PROTOCOL_HANDLE>(&inner_);
    context_.layer.headerLength = 4;
    context_.layer.length = 10;
    gAllocationsLeft = -1;
  }
  void TearDown() override { AttachHost(nullptr); }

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
  for (int allowed : {0, 2, 4, 5}) {  // outer top, block, inner top, inner field
    SCOPED_TRACE(allowed);
    gAllocationsLeft = allowed;
    ZV_PACKET_FIELD_NODE* top = reinterpret_cast<ZV_PACKET_FIELD_NODE*>(&context_);
    EXPECT_EQ(Build(&top), PS_INSUFFICIENT_MEMORY);
    EXPECT_EQ(top, nullptr);  // and LeakSanitizer sees every node freed
  }
}

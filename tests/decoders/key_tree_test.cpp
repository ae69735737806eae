// The tree read for keys only (PsGetPacketKeyTree) against the whole tree, on every packet
// of every capture under tests/data: the same nodes in the same places with the same
// protocols, extents and key values; no texts but the values of text keys. And the host's
// kept nodes: a node freed and taken again is as empty as a new one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/field_tree_walk.h"
#include "engine/dissection/field_value.h"
#include "engine/files/capture_file_reader.h"
#include "sdk/buffer_ptr.h"
#include "tests/decoders/ethdecode_fixture.h"

using namespace zv::test;

namespace {

// One node as a reader of keys sees it.
struct KeyedNode {
  // depth is the nesting level the walk reports, so two trees match only with the same shape as
  // well as the same nodes.
  size_t depth;
  PROTOCOL_HANDLE protocol;
  DWORD bitOffset;
  DWORD bitLength;
  std::string key;
  std::string value;
  // The defaulted comparison checks every member, so a node out of place, with another extent or
  // with another value text fails.
  bool operator==(const KeyedNode&) const = default;
};

using TreeGetter = int (*)(ZV_CATPURE_DATA_PACKET*, ZV_PACKET_FIELD_NODE**);

// The tree's nodes in reading order; `texts` gets every node's texts.
std::vector<KeyedNode> NodesOf(ZV_CATPURE_DATA_PACKET* packet, TreeGetter getTree, std::string* texts) {
  ZV_PACKET_FIELD_NODE* first = nullptr;
  std::vector<KeyedNode> nodes;
  // A getter that fails yields no nodes and adds nothing to texts.
  if (getTree(packet, &first) != PS_SUCCESS) return nodes;
  WalkFieldTree(first, [&](const ZV_PACKET_FIELD_NODE* node, size_t depth) {
    FieldValue value = GetFieldValue(node, packet->Frame, packet->Header.CapturedLength);
    KeyedNode seen{depth, node->Protocol, node->BitOffset, node->BitLength, "", ""};
    // Only keyed nodes get a key and value text; the others compare on place, protocol and extent
    // alone.
    if (value.key != nullptr) {
      seen.key = value.key->Key;
      AppendFieldValueText(value, seen.value);
    }
    nodes.push_back(seen);
    *texts += std::string(node->FieldProtocol.Data) + node->FieldName.Data;
    // A text key's value is the node's text and is compared through the key, so only other nodes'
    // texts count here.
    if (value.key == nullptr || value.key->Type != ZV_FIELD_TEXT) *texts += FieldNodeText(node);
  });
  // The nodes are freed once read; the key and value were already copied into std::string.
  if (first != nullptr) PsFreeFieldNodes(first, 1, 1);
  return nodes;
}

std::vector<std::string> CaptureFiles() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZV_TEST_DATA_DIR)) {
    // Only .pcap files are read, in whatever order the directory walk yields them.
    if (entry.path().extension() == ".pcap") paths.push_back(entry.path().string());
  }
  return paths;
}

class KeyTree : public DeliveredDecoders {};

TEST_F(KeyTree, HoldsTheWholeTreesNodesAndKeysWithoutItsTexts) {
  size_t packets = 0;
  size_t keyed = 0;
  for (const std::string& path : CaptureFiles()) {
    std::unique_ptr<CaptureFileReader> reader;
    ASSERT_EQ(OpenCaptureFile(path, &reader), PS_SUCCESS) << path;
    // Packets are numbered from 1 for the failure messages, and reading ends when Next returns
    // null.
    for (uint64_t number = 1; ZV_CATPURE_DATA_PACKET* packet = reader->Next(); ++number) {
      std::string wholeTexts;
      std::string keyTexts;
      std::vector<KeyedNode> whole = NodesOf(packet, PsGetPacketFieldTree, &wholeTexts);
      std::vector<KeyedNode> keysOnly = NodesOf(packet, PsGetPacketKeyTree, &keyTexts);
      EXPECT_EQ(keysOnly, whole) << path << " packet " << number;
      EXPECT_EQ(keyTexts, "") << path << " packet " << number;
      // A whole tree with nodes must have texts, so an empty keyTexts shows that the key tree left
      // them out.
      if (!whole.empty()) {
        EXPECT_NE(wholeTexts, "") << path << " packet " << number;
      }
      ++packets;
      for (const KeyedNode& node : whole) keyed += node.key.empty() ? 0 : 1;
    }
  }
  // The lower bounds keep the test from passing on a data folder that is empty or holds few keyed
  // packets.
  EXPECT_GT(packets, 100u);
  EXPECT_GT(keyed, 1000u);
}

bool AllZero(const bufferPtr<char>& buffer) {
  for (DWORD i = 0; i < buffer.Size; ++i) {
    if (buffer.Data[i] != 0) return false;
  }
  return true;
}

TEST(KeptFieldNodes, ComeBackAsEmptyAsNewOnes) {
  struct Written {
    const char* what;
    size_t textLength;  // characters written into each buffer
  } const cases[] = {{"short texts", 5}, {"texts that fill their buffers", ZV_FIELD_TEXT_SIZE - 1}};
  for (const Written& test : cases) {
    ZV_PACKET_FIELD_NODE* parent = nullptr;
    ZV_PACKET_FIELD_NODE* child = nullptr;
    ASSERT_EQ(PsAllocateFieldNode(&parent), PS_SUCCESS);
    ASSERT_EQ(PsAllocateFieldNode(&child), PS_SUCCESS);
    // With the child under the parent, one free of the parent hands back both, and the two
    // allocations below take them again.
    parent->FirstChild = child;
    for (ZV_PACKET_FIELD_NODE* node : {parent, child}) {
      for (bufferPtr<char>* buffer : {&node->FieldProtocol, &node->FieldName, &node->FieldText}) {
        std::memset(buffer->Data, 'x', test.textLength);
      }
      node->BitOffset = 8;
      node->Reserved[0] = 1;
    }
    ASSERT_EQ(PsFreeFieldNodes(parent, 1, 1), PS_SUCCESS);
    for (int i = 0; i < 2; ++i) {
      ZV_PACKET_FIELD_NODE* node = nullptr;
      ASSERT_EQ(PsAllocateFieldNode(&node), PS_SUCCESS);
      EXPECT_TRUE(AllZero(node->FieldProtocol) && AllZero(node->FieldName) && AllZero(node->FieldText)) << test.what;
      // The text buffer comes back at its full size.
      EXPECT_EQ(node->FieldText.Size, ZV_FIELD_TEXT_SIZE);
      EXPECT_EQ(node->BitOffset, 0u);
      EXPECT_EQ(node->Reserved[0], 0);
      EXPECT_EQ(node->FirstChild, nullptr);
      EXPECT_EQ(node->Next, nullptr);
      PsFreeFieldNodes(node, 1, 1);
    }
  }
}

TEST(KeptFieldNodes, ABufferSharedElsewhereIsNeitherClearedNorHandedOutAgain) {
  ZV_PACKET_FIELD_NODE* node = nullptr;
  ASSERT_EQ(PsAllocateFieldNode(&node), PS_SUCCESS);
  std::memcpy(node->FieldText.Data, "kept", 5);
  // The share keeps the text readable after the node is freed, and the next node must get a
  // different buffer.
  bufferPtr<char> shared = ShareBufferPtr(node->FieldText);
  PsFreeFieldNodes(node, 1, 1);
  EXPECT_STREQ(shared.Data, "kept");
  ZV_PACKET_FIELD_NODE* again = nullptr;
  ASSERT_EQ(PsAllocateFieldNode(&again), PS_SUCCESS);
  EXPECT_NE(again->FieldText.Data, shared.Data);
  PsFreeFieldNodes(again, 1, 1);
  ReleaseBufferPtr(shared);
}

}  // namespace

// Rule nodes: the shared leaves, new nodes, deep copies, freeing, the current tree and
// the texts of nodes and protocol paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/profiles/rule_tree.h"
#include "tests/engine/profiles/rule_builders.h"

namespace zv::test {
namespace {

// Same engine start as the section tests. TearDown installs a null tree so that a tree left by
// SetRuleTree does not reach later tests.
class RuleTree : public testing::Test {
 protected:
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }
  void TearDown() override { InstallRuleTree(nullptr); }
};

// Every test node of the tree, root first.
void CollectTestNodes(const ZV_RULE_TREE* node, std::vector<const ZV_RULE_TREE*>& nodes) {
  // Pre-order, skipping nulls and the shared leaves. For ThreeLevelTree this yields the IP path
  // node, then the port pattern node, then the UDP path node.
  if (node == nullptr || IsRuleLeaf(node)) return;
  nodes.push_back(node);
  CollectTestNodes(node->TrueBranch, nodes);
  CollectTestNodes(node->FalseBranch, nodes);
}

// The tree as text: each node's FormatRuleNode, test nodes with their two branches.
std::string Shape(const ZV_RULE_TREE* node) {
  if (node == nullptr) return "-";
  if (IsRuleLeaf(node)) return FormatRuleNode(node);
  return FormatRuleNode(node) + "(" + Shape(node->TrueBranch) + "," + Shape(node->FalseBranch) + ")";
}

// Three levels: \ETHERNET\IP ? (port 80 ? PASS : (\ETHERNET\IP\UDP ? FILTER : PASS)) : FILTER
ZV_RULE_TREE* ThreeLevelTree() {
  // Built bottom-up, because each node takes its branches when it is created.
  ZV_RULE_TREE* udp = PathRule({"ETHERNET", "IP", "UDP"}, 0, RuleFilterLeaf(), RulePassLeaf());
  // Bytes 00 50 at offset 2 in TCP's header are port 80.
  ZV_RULE_TREE* port = PatternRule("TCP", 2, {0x00, 0x50}, RulePassLeaf(), udp);
  return PathRule({"ETHERNET", "IP"}, 1, port, RuleFilterLeaf());
}

TEST_F(RuleTree, LeavesAreTypedAtStartUpAndNewNodesStartAsDescribed) {
  EXPECT_EQ(RulePassLeaf()->NodeType, ZV_RULE_PASS);
  EXPECT_EQ(RuleFilterLeaf()->NodeType, ZV_RULE_FILTER);
  EXPECT_TRUE(IsRuleLeaf(RulePassLeaf()));
  EXPECT_TRUE(IsRuleLeaf(RuleFilterLeaf()));
  EXPECT_EQ(GetRuleTree(), nullptr);

  ZV_RULE_TREE* node = NewRuleNode();
  EXPECT_FALSE(IsRuleLeaf(node));
  EXPECT_EQ(node->NodeType, ZV_RULE_PASS);
  EXPECT_EQ(node->MatchType, ZV_MATCH_PROTOCOL_PATH);
  EXPECT_EQ(node->IncludeSubProtocols, 0);
  EXPECT_EQ(node->FromProtocol, 0);
  EXPECT_TRUE(node->ProtocolPath.empty());
  EXPECT_EQ(node->PatternProtocol, nullptr);
  EXPECT_EQ(node->PatternOffset, 0u);
  EXPECT_TRUE(node->Pattern.empty());
  EXPECT_EQ(node->RuleDescription, "");
  // A new node's branches are the shared leaves themselves, so deleting the node must leave them
  // alive.
  EXPECT_EQ(node->TrueBranch, RulePassLeaf());
  EXPECT_EQ(node->FalseBranch, RuleFilterLeaf());
  DeleteRuleTree(node);
}

TEST_F(RuleTree, CopiesAreDeepButShareTheLeaves) {
  ZV_RULE_TREE* original = ThreeLevelTree();
  ZV_RULE_TREE* copy = DuplicateRuleTree(original);
  EXPECT_EQ(Shape(copy), Shape(original));

  std::vector<const ZV_RULE_TREE*> originalNodes;
  std::vector<const ZV_RULE_TREE*> copiedNodes;
  CollectTestNodes(original, originalNodes);
  CollectTestNodes(copy, copiedNodes);
  // The IP node, the port node and the UDP node are the three test nodes; the rest are leaves.
  ASSERT_EQ(copiedNodes.size(), 3u);
  for (const ZV_RULE_TREE* node : copiedNodes) {
    // No copied test node may be the same object as any original node.
    EXPECT_EQ(std::count(originalNodes.begin(), originalNodes.end(), node), 0) << "a test node was shared";
  }
  EXPECT_EQ(copy->FalseBranch, RuleFilterLeaf());
  EXPECT_EQ(copy->TrueBranch->TrueBranch, RulePassLeaf());
  EXPECT_EQ(copiedNodes[1]->Pattern, originalNodes[1]->Pattern);
  // The pattern values are equal but held in separate buffers, so writing to one cannot change the
  // other.
  EXPECT_NE(copiedNodes[1]->Pattern.data(), originalNodes[1]->Pattern.data());

  copy->TrueBranch->Pattern[1] = 0x51;
  copy->TrueBranch->RuleDescription = "changed";
  EXPECT_EQ(original->TrueBranch->Pattern[1], 0x50);
  EXPECT_EQ(original->TrueBranch->RuleDescription, "pattern at 2");
  DeleteRuleTree(copy);
  DeleteRuleTree(original);
  // Deleting two trees that both point at the shared leaves must leave the leaves typed.
  EXPECT_EQ(RulePassLeaf()->NodeType, ZV_RULE_PASS);
  EXPECT_EQ(RuleFilterLeaf()->NodeType, ZV_RULE_FILTER);
}

TEST_F(RuleTree, CopyingOverANodeFreesItsOldBranchesEvenWhenTheSourceLiesBelow) {
  ZV_RULE_TREE* tree = ThreeLevelTree();
  ZV_RULE_TREE* below = tree->TrueBranch;  // port ? PASS : udp
  // The expected text is taken before the copy, because below is part of tree's old branches,
  // which the copy frees.
  std::string expected = Shape(below);
  CopyRuleTree(tree, below);
  EXPECT_EQ(Shape(tree), expected);
  DeleteRuleTree(tree);
}

TEST_F(RuleTree, SetRuleTreeInstallsACopyAndTheCallerKeepsItsTree) {
  ZV_RULE_TREE* mine = ThreeLevelTree();
  SetRuleTree(mine);
  ASSERT_NE(GetRuleTree(), nullptr);
  EXPECT_NE(GetRuleTree(), mine);
  EXPECT_EQ(Shape(GetRuleTree()), Shape(mine));
  SetRuleTree(mine);  // replacing frees the previous copy (ASan reports a leak otherwise)
  SetRuleTree(nullptr);
  EXPECT_EQ(GetRuleTree(), nullptr);
  // A shared leaf passed as the tree installs nothing.
  SetRuleTree(RuleFilterLeaf());
  EXPECT_EQ(GetRuleTree(), nullptr) << "a shared leaf never becomes a root";
  // The installed copies never touched the caller's nodes.
  EXPECT_EQ(mine->TrueBranch->RuleDescription, "pattern at 2");
  DeleteRuleTree(mine);
}

TEST_F(RuleTree, FreeRuleTreeEmptiesBothBranchesAndSkipsLeaves) {
  ZV_RULE_TREE* tree = ThreeLevelTree();
  // FreeRuleTree frees what hangs below the node and nulls its two branches, but leaves the node
  // itself allocated.
  FreeRuleTree(tree);
  EXPECT_EQ(tree->TrueBranch, nullptr);
  EXPECT_EQ(tree->FalseBranch, nullptr);
  // Freeing or deleting a shared leaf must be a no-op; the FILTER type check below proves it.
  FreeRuleTree(RulePassLeaf());
  DeleteRuleTree(RuleFilterLeaf());
  EXPECT_EQ(RuleFilterLeaf()->NodeType, ZV_RULE_FILTER);
  DeleteRuleTree(tree);
}

// A path text joins the names, each with a leading backslash. A pattern text shows its
// description. An unknown match type, an unknown node type or null gives an empty string.
TEST_F(RuleTree, NodeTexts) {
  ZV_RULE_TREE* path = PathRule({"ETHERNET", "IP", "TCP"}, 1);
  // A null protocol gives a pattern counted from the packet.
  ZV_RULE_TREE* pattern = PatternRule(nullptr, 12, {0x08, 0x00});
  pattern->RuleDescription = "From Packet, offset = 12, Length 2";
  ZV_RULE_TREE* emptyPath = PathRule({}, 1);
  ZV_RULE_TREE* unknownMatch = PathRule({"ETHERNET"}, 1);
  unknownMatch->MatchType = 9;
  ZV_RULE_TREE* unknownType = PathRule({"ETHERNET"}, 1);
  unknownType->NodeType = 3;
  const std::pair<const ZV_RULE_TREE*, std::string> cases[] = {
      {RulePassLeaf(), "PASS"},
      {RuleFilterLeaf(), "FILTER"},
      {path, "MATCH Protocol Path: \\ETHERNET\\IP\\TCP"},
      {pattern, "MATCH Data Pattern: From Packet, offset = 12, Length 2"},
      {emptyPath, "MATCH Protocol Path: "},
      {unknownMatch, ""},
      {unknownType, ""},
      {nullptr, ""},
  };
  for (const auto& [node, text] : cases) EXPECT_EQ(FormatRuleNode(node), text);
  for (ZV_RULE_TREE* node : {path, pattern, emptyPath, unknownMatch, unknownType}) DeleteRuleTree(node);
}

TEST_F(RuleTree, LongTextsAreCutTo1023Characters) {
  // 300 entries of 9 characters each make 2700 characters, well past the limit.
  std::vector<PROTOCOL_HANDLE> path(300, Protocol("PPPoE SS"));  // 9 characters each
  std::string text = FormatProtocolPath(path.data(), path.size());
  EXPECT_EQ(text.size(), kRuleTextLimit);
  EXPECT_EQ(text.substr(0, 18), "\\PPPoE SS\\PPPoE SS");
  // A count of zero gives an empty text even with a non-empty array.
  EXPECT_EQ(FormatProtocolPath(path.data(), 0), "");

  ZV_RULE_TREE* pattern = PatternRule(nullptr, 0, {});
  pattern->RuleDescription = std::string(2000, 'x');
  EXPECT_EQ(FormatRuleNode(pattern).size(), kRuleTextLimit);
  // A description cut inside a two-byte character loses the whole character.
  pattern->RuleDescription = std::string(1002, 'x') + "\xC3\xA9";
  std::string cut = FormatRuleNode(pattern);
  // "MATCH Data Pattern: " is 20 characters, so the x's fill positions 0 to 1021. The first byte
  // of the two-byte character would be character 1023; the whole character is dropped, leaving
  // 1022.
  EXPECT_EQ(cut.size(), kRuleTextLimit - 1);
  EXPECT_EQ(cut.back(), 'x');
  DeleteRuleTree(pattern);
}

}  // namespace
}  // namespace zv::test

// The options window's edits on a rule tree: insert, delete, toggle and modify.
#include <gtest/gtest.h>

#include <string>

#include "engine/profiles/rule_tree_edit.h"
#include "tests/engine/profiles/rule_builders.h"

namespace zv::test {
namespace {

// Every test starts a fresh engine so the protocol handles used in paths are registered.
class RuleEdit : public testing::Test {
 protected:
  void SetUp() override { StartEngineWithProtocols(DeliveredProtocolTraits()); }
};

// A single-protocol path test that includes sub-protocols. By default it is true to PASS and false
// to FILTER, so Rule("ETHERNET") alone prints as "ETHERNET(P,F)".
ZV_RULE_TREE* Rule(const char* name, ZV_RULE_TREE* trueBranch = RulePassLeaf(),
                   ZV_RULE_TREE* falseBranch = RuleFilterLeaf()) {
  return PathRule({name}, 1, trueBranch, falseBranch);
}

// Test nodes by their protocol's name; leaves as P and F; an empty branch as -.
std::string Shape(const ZV_RULE_TREE* node) {
  // Leaves are recognised by identity with the shared PASS and FILTER nodes. Test nodes are named
  // by the last protocol of their path; for example, ETHERNET with IP on its true branch prints as
  // "ETHERNET(IP(P,F),F)".
  if (node == nullptr) return "-";
  if (node == RulePassLeaf()) return "P";
  if (node == RuleFilterLeaf()) return "F";
  return std::string(node->ProtocolPath.back()->ProtocolName) + "(" + Shape(node->TrueBranch) + "," +
         Shape(node->FalseBranch) + ")";
}

ZV_RULE_TREE* FindRule(ZV_RULE_TREE* node, const std::string& name) {
  // Leaves are skipped before ProtocolPath.back() is read. The search goes depth-first, true
  // branch before false, and returns the first match.
  if (node == nullptr || IsRuleLeaf(node)) return nullptr;
  if (node->ProtocolPath.back()->ProtocolName == name) return node;
  ZV_RULE_TREE* found = FindRule(node->TrueBranch, name);
  return found != nullptr ? found : FindRule(node->FalseBranch, name);
}

// A position named by its parent's protocol ("" for the root) and the branch.
struct NamedPosition {
  const char* parent;
  bool falseBranch;
};

RULE_TREE_POSITION Resolve(ZV_RULE_TREE* root, const NamedPosition& position) {
  // An empty parent name means the root position. A name that is not in the tree also gives a null
  // parent.
  return {position.parent[0] == '\0' ? nullptr : FindRule(root, position.parent), position.falseBranch};
}

// With no position given, the node becomes the root only while the tree is empty. Otherwise the
// call returns false and the tree is unchanged.
TEST_F(RuleEdit, InsertWithNothingSelectedMakesARootOnlyInAnEmptyTree) {
  ZV_RULE_TREE* root = nullptr;
  EXPECT_TRUE(InsertRuleNode(root, nullptr, Rule("ETHERNET")));
  EXPECT_EQ(Shape(root), "ETHERNET(P,F)");
  EXPECT_FALSE(InsertRuleNode(root, nullptr, Rule("IP")));  // discarded and freed
  EXPECT_EQ(Shape(root), "ETHERNET(P,F)");
  DeleteRuleTree(root);
}

// The new node takes the place of whatever sits at the position. A displaced test node becomes its
// true branch: at the root this gives TCP(ETHERNET(...),F). A displaced leaf is dropped, and the
// new node keeps its own P and F, as at ETHERNET's false branch. falseBranch false means the true
// branch.
TEST_F(RuleEdit, InsertTakesThePlaceOfTheSelectedItem) {
  struct Case {
    NamedPosition at;
    bool placed;
    const char* shape;
  };
  const Case cases[] = {
      {{"", false}, true, "TCP(ETHERNET(IP(P,F),F),F)"},
      {{"ETHERNET", false}, true, "ETHERNET(TCP(IP(P,F),F),F)"},
      {{"ETHERNET", true}, true, "ETHERNET(IP(P,F),TCP(P,F))"},  // at a FILTER leaf
      {{"IP", false}, true, "ETHERNET(IP(TCP(P,F),F),F)"},       // at a PASS leaf
      {{"IP", true}, true, "ETHERNET(IP(P,TCP(P,F)),F)"},
  };
  for (const Case& c : cases) {
    // Each case builds its own tree, because every insertion changes it.
    ZV_RULE_TREE* root = Rule("ETHERNET", Rule("IP"));
    RULE_TREE_POSITION position = Resolve(root, c.at);
    EXPECT_EQ(InsertRuleNode(root, &position, Rule("TCP")), c.placed);
    EXPECT_EQ(Shape(root), c.shape) << "at " << c.at.parent << (c.at.falseBranch ? " false" : " true");
    DeleteRuleTree(root);
  }
}

// The position's parent is a node of another tree, so the call fails and neither tree changes
// shape.
TEST_F(RuleEdit, InsertBelowANodeOutsideTheTreeIsRefused) {
  ZV_RULE_TREE* root = Rule("ETHERNET");
  ZV_RULE_TREE* stranger = Rule("IP");
  RULE_TREE_POSITION outside{stranger, false};
  EXPECT_FALSE(InsertRuleNode(root, &outside, Rule("TCP")));
  EXPECT_EQ(Shape(root), "ETHERNET(P,F)");
  EXPECT_EQ(Shape(stranger), "IP(P,F)");
  DeleteRuleTree(stranger);
  DeleteRuleTree(root);
}

// Deleting the root empties the tree. Elsewhere the removed subtree becomes a leaf. If the sibling
// branch is a test node, that leaf is P on a true branch and F on a false one. If the sibling is a
// leaf, it is the opposite leaf, so Rule(ETHERNET, IP, P) loses IP and becomes ETHERNET(F,P)
// rather than ETHERNET(P,P). Deleting a leaf or an empty branch fails.
TEST_F(RuleEdit, DeleteLeavesTheLeafThatKeepsTheParentMeaningful) {
  struct Case {
    ZV_RULE_TREE* (*tree)();
    NamedPosition at;
    int status;
    const char* shape;
  };
  const Case cases[] = {
      {[] { return Rule("ETHERNET", Rule("IP"), Rule("UDP")); }, {"", false}, PS_SUCCESS, "-"},
      {[] { return Rule("ETHERNET", Rule("IP"), Rule("UDP")); }, {"ETHERNET", false}, PS_SUCCESS, "ETHERNET(P,UDP(P,F))"},
      {[] { return Rule("ETHERNET", Rule("IP"), Rule("UDP")); }, {"ETHERNET", true}, PS_SUCCESS, "ETHERNET(IP(P,F),F)"},
      {[] { return Rule("ETHERNET", Rule("IP"), RulePassLeaf()); }, {"ETHERNET", false}, PS_SUCCESS, "ETHERNET(F,P)"},
      {[] { return Rule("ETHERNET", RuleFilterLeaf(), Rule("IP")); }, {"ETHERNET", true}, PS_SUCCESS, "ETHERNET(F,P)"},
      {[] { return Rule("ETHERNET", Rule("IP", Rule("TCP"))); }, {"ETHERNET", false}, PS_SUCCESS, "ETHERNET(P,F)"},
      {[] { return Rule("ETHERNET", Rule("IP")); }, {"IP", false}, PS_FAILURE, "ETHERNET(IP(P,F),F)"},  // a leaf
      {[] { return Rule("ETHERNET", nullptr); }, {"ETHERNET", false}, PS_FAILURE, "ETHERNET(-,F)"},    // nothing
  };
  for (const Case& c : cases) {
    // Trees come from factory functions so that each case starts from the same shape, and the
    // shape before the deletion labels any failure.
    ZV_RULE_TREE* root = c.tree();
    std::string before = Shape(root);
    EXPECT_EQ(DeleteRuleNode(root, Resolve(root, c.at)), c.status) << before;
    EXPECT_EQ(Shape(root), c.shape) << before;
    DeleteRuleTree(root);
  }
}

// Toggling swaps the branches: ETHERNET(IP(P,F),F) becomes ETHERNET(F,IP(P,F)). The shared PASS
// leaf and null are left alone, and the leaf's TrueBranch stays null.
TEST_F(RuleEdit, ToggleExchangesTheBranchesOfTestNodesOnly) {
  ZV_RULE_TREE* root = Rule("ETHERNET", Rule("IP"));
  ToggleRuleNode(root);
  EXPECT_EQ(Shape(root), "ETHERNET(F,IP(P,F))");
  ToggleRuleNode(RulePassLeaf());
  ToggleRuleNode(nullptr);
  EXPECT_EQ(RulePassLeaf()->TrueBranch, nullptr);
  DeleteRuleTree(root);
}

// The test's fields, here the TCP pattern {0x00, 0x50} at offset 2 and its description, are copied
// into root while its branches stay. A modified node is formatted as "MATCH Data Pattern: " plus
// the description. Modifying the FILTER leaf leaves it a FILTER leaf. fields remains a separate
// node and is freed on its own.
TEST_F(RuleEdit, ModifyChangesTheTestAndKeepsTheBranches) {
  ZV_RULE_TREE* root = Rule("ETHERNET", Rule("IP"));
  ZV_RULE_TREE* fields = PatternRule("TCP", 2, {0x00, 0x50});
  fields->RuleDescription = "(TCP)--Destination Port";
  ModifyRuleNode(root, *fields);
  EXPECT_EQ(FormatRuleNode(root), "MATCH Data Pattern: (TCP)--Destination Port");
  EXPECT_EQ(root->PatternProtocol, Protocol("TCP"));
  EXPECT_EQ(root->Pattern, (std::vector<BYTE>{0x00, 0x50}));
  EXPECT_EQ(Shape(root->TrueBranch), "IP(P,F)");
  EXPECT_EQ(root->FalseBranch, RuleFilterLeaf());
  ModifyRuleNode(RuleFilterLeaf(), *fields);
  EXPECT_EQ(RuleFilterLeaf()->NodeType, ZV_RULE_FILTER);
  DeleteRuleTree(fields);
  DeleteRuleTree(root);
}

}  // namespace
}  // namespace zv::test

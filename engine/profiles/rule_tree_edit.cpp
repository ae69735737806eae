/*
 * Edits a rule tree in place through positions: a position names a parent test node and one of its
 * branches, or the root when Parent is null. PositionSlot turns a position into the address of the
 * pointer holding that node, after checking that the parent lies in the given tree. Insert and
 * delete then rewrite that pointer directly. Nodes passed to insert become owned by the tree or
 * are freed.
 */
#include "engine/profiles/rule_tree_edit.h"

#include <utility>

namespace {

bool IsTestNode(const ZV_RULE_TREE* node) { return node != nullptr && !IsRuleLeaf(node); }

// A full recursive search, so every position lookup walks the tree.
bool Contains(const ZV_RULE_TREE* tree, const ZV_RULE_TREE* node) {
  if (!IsTestNode(tree)) return false;
  return tree == node || Contains(tree->TrueBranch, node) || Contains(tree->FalseBranch, node);
}

// The slot holding the position's node; empty when the position lies outside the tree.
ZV_RULE_TREE** PositionSlot(ZV_RULE_TREE*& root, const RULE_TREE_POSITION& position) {
  if (position.Parent == nullptr) return &root;
  if (!Contains(root, position.Parent)) return nullptr;
  // The slot may hold a leaf; each caller decides what a leaf there means.
  return position.FalseBranch ? &position.Parent->FalseBranch : &position.Parent->TrueBranch;
}

}  // namespace

ZV_RULE_TREE* RuleAtPosition(ZV_RULE_TREE* root, const RULE_TREE_POSITION& position) {
  ZV_RULE_TREE** slot = PositionSlot(root, position);
  return slot == nullptr ? nullptr : *slot;
}

bool InsertRuleNode(ZV_RULE_TREE*& root, const RULE_TREE_POSITION* position, ZV_RULE_TREE* node) {
  if (!IsTestNode(node)) return false;
  ZV_RULE_TREE** slot = nullptr;
  if (position != nullptr) {
    slot = PositionSlot(root, *position);
  } else if (root == nullptr) {
    slot = &root;
  }
  if (slot == nullptr) {
    // The node is freed on refusal too, so the caller gives it up either way.
    DeleteRuleTree(node);
    return false;
  }
  ZV_RULE_TREE* displaced = *slot;
  // A displaced test node becomes the new node's True branch, replacing that leaf. A displaced
  // leaf is simply dropped. For example, inserting N above test T points the slot at N and sets
  // N.True to T.
  if (IsTestNode(displaced)) {
    DeleteRuleTree(node->TrueBranch);
    node->TrueBranch = displaced;
  }
  *slot = node;
  return true;
}

int DeleteRuleNode(ZV_RULE_TREE*& root, const RULE_TREE_POSITION& position) {
  ZV_RULE_TREE** slot = PositionSlot(root, position);
  if (slot == nullptr || !IsTestNode(*slot)) return PS_FAILURE;
  ZV_RULE_TREE* removed = *slot;
  ZV_RULE_TREE* parent = position.Parent;
  // Removing the root empties the tree. A removed branch gets a leaf chosen from its sibling: with
  // True at FILTER, a deleted False branch becomes PASS, otherwise FILTER; with False at PASS, a
  // deleted True branch becomes FILTER, otherwise PASS.
  if (parent == nullptr) {
    *slot = nullptr;
  } else if (position.FalseBranch) {
    *slot = parent->TrueBranch == RuleFilterLeaf() ? RulePassLeaf() : RuleFilterLeaf();
  } else {
    *slot = parent->FalseBranch == RulePassLeaf() ? RuleFilterLeaf() : RulePassLeaf();
  }
  // The removed node's whole subtree is freed with it.
  DeleteRuleTree(removed);
  return PS_SUCCESS;
}

void ToggleRuleNode(ZV_RULE_TREE* node) {
  // Swapping the branches inverts the test's outcome.
  if (IsTestNode(node)) std::swap(node->TrueBranch, node->FalseBranch);
}

void ModifyRuleNode(ZV_RULE_TREE* node, const ZV_RULE_TREE& fields) {
  // Only the test fields are copied; the branches stay, so the subtree is kept.
  if (!IsTestNode(node) || node == &fields) return;
  node->NodeType = fields.NodeType;
  node->MatchType = fields.MatchType;
  node->IncludeSubProtocols = fields.IncludeSubProtocols;
  node->ProtocolPath = fields.ProtocolPath;
  node->FromProtocol = fields.FromProtocol;
  node->PatternProtocol = fields.PatternProtocol;
  node->PatternOffset = fields.PatternOffset;
  node->Pattern = fields.Pattern;
  node->RuleDescription = fields.RuleDescription;
}

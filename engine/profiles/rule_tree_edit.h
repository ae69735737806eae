// The structural edits the options window makes on its working copy of a rule tree.
// The view shows each test node's TrueBranch first and its FalseBranch second, and leaves
// as items of their own, so a selected item is always a position: the root, or the
// target of one branch of a parent test node.
#pragma once

#include "engine/profiles/rule_tree.h"

struct RULE_TREE_POSITION {
  ZV_RULE_TREE* Parent = nullptr;  // empty: the root
  bool FalseBranch = false;        // which branch of Parent
};

// What the position holds (may be a shared leaf, or empty); empty for a position whose
// parent is not a test node of the tree.
ZV_RULE_TREE* RuleAtPosition(ZV_RULE_TREE* root, const RULE_TREE_POSITION& position);

// Puts the new test node in the position's place; the node that stood there becomes its
// TrueBranch when it is a test node (a leaf that stood there is dropped). With no
// position, the node becomes the root of an empty tree. The tree takes ownership of node;
// a node that cannot be placed (no position and a tree that has a root, or a position
// outside the tree) is freed. True when the node was placed.
bool InsertRuleNode(ZV_RULE_TREE*& root, const RULE_TREE_POSITION* position, ZV_RULE_TREE* node);

// Removes the test node at the position with its whole subtree. The parent's branch gets
// a leaf: a TrueBranch PASS (FILTER when the FalseBranch is PASS), a FalseBranch FILTER
// (PASS when the TrueBranch is FILTER); the root leaves an empty tree.
// PS_FAILURE (nothing changed) when the position holds a leaf or nothing.
int DeleteRuleNode(ZV_RULE_TREE*& root, const RULE_TREE_POSITION& position);

// Exchanges the branches of a test node; nothing for a leaf.
void ToggleRuleNode(ZV_RULE_TREE* node);

// Gives a test node the test fields of `fields`; its branches stay.
void ModifyRuleNode(ZV_RULE_TREE* node, const ZV_RULE_TREE& fields);

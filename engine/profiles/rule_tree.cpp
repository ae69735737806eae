/*
 * Holds the current rule tree and the two static leaf records. Test nodes are heap-allocated and
 * own their branches. Leaves are compared by address and skipped by every copy and free routine,
 * so any number of slots can share them. InstallRuleTree takes ownership and frees the previous
 * tree, and SetRuleTree installs a deep copy. Both leaves start PASS-typed, so
 * InitializeRuleLeaves must run before trees are evaluated.
 */
#include "engine/profiles/rule_tree.h"

#include <utility>

namespace {

ZV_RULE_TREE gPassLeaf;
ZV_RULE_TREE gFilterLeaf;
ZV_RULE_TREE* gCurrentTree = nullptr;

ZV_RULE_TREE* CopyBranch(const ZV_RULE_TREE* branch) {
  // Null and leaves are returned as they are, so copies point at the same two leaf records.
  if (branch == nullptr || IsRuleLeaf(branch)) return const_cast<ZV_RULE_TREE*>(branch);
  ZV_RULE_TREE* copy = new ZV_RULE_TREE;
  CopyRuleTree(copy, branch);
  return copy;
}

}  // namespace

ZV_RULE_TREE* RulePassLeaf() { return &gPassLeaf; }
ZV_RULE_TREE* RuleFilterLeaf() { return &gFilterLeaf; }
bool IsRuleLeaf(const ZV_RULE_TREE* node) { return node == &gPassLeaf || node == &gFilterLeaf; }

void InitializeRuleLeaves() {
  InstallRuleTree(nullptr);
  gPassLeaf.NodeType = ZV_RULE_PASS;
  gFilterLeaf.NodeType = ZV_RULE_FILTER;
}

ZV_RULE_TREE* GetRuleTree() { return gCurrentTree; }

void SetRuleTree(const ZV_RULE_TREE* root) { InstallRuleTree(DuplicateRuleTree(root)); }

void InstallRuleTree(ZV_RULE_TREE* root) {
  DeleteRuleTree(gCurrentTree);
  // A leaf is never stored as the root, so the root stays a test node or null.
  gCurrentTree = IsRuleLeaf(root) ? nullptr : root;
}

ZV_RULE_TREE* NewRuleNode() {
  ZV_RULE_TREE* node = new ZV_RULE_TREE;
  node->TrueBranch = RulePassLeaf();
  node->FalseBranch = RuleFilterLeaf();
  return node;
}

void CopyRuleTree(ZV_RULE_TREE* target, const ZV_RULE_TREE* source) {
  // Copying a node onto itself would free its own branches first, and a shared leaf must never be
  // overwritten.
  if (target == nullptr || source == nullptr || target == source || IsRuleLeaf(target)) return;
  // Copied completely before target's old branches go, in case source lies below target.
  ZV_RULE_TREE copy = *source;
  copy.TrueBranch = CopyBranch(source->TrueBranch);
  copy.FalseBranch = CopyBranch(source->FalseBranch);
  FreeRuleTree(target);
  *target = std::move(copy);
}

ZV_RULE_TREE* DuplicateRuleTree(const ZV_RULE_TREE* root) { return CopyBranch(root); }

void FreeRuleTree(ZV_RULE_TREE* node) {
  if (node == nullptr || IsRuleLeaf(node)) return;
  DeleteRuleTree(node->TrueBranch);
  DeleteRuleTree(node->FalseBranch);
  // The emptied branches let the node be reused or deleted without freeing its children twice.
  node->TrueBranch = nullptr;
  node->FalseBranch = nullptr;
}

void DeleteRuleTree(ZV_RULE_TREE* node) {
  if (node == nullptr || IsRuleLeaf(node)) return;
  FreeRuleTree(node);
  delete node;
}

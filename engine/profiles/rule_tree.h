// The rule tree: a decision tree whose test nodes look at a packet's decoded protocol
// path or at its raw bytes and branch two ways, and whose leaves say PASS or FILTER.
//
// Every leaf position of every tree points at one of two shared leaf records. They are
// never allocated, copied, freed or given branches, and are told apart by identity.
// A root is always a test node; an empty root means "no rules".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/dissection/analysis_context.h"
#include "sdk/zvsdk.h"

// NodeType
enum : DWORD {
  ZV_RULE_PASS = 0,
  ZV_RULE_FILTER = 1,
  ZV_RULE_MATCH = 2,
};
// MatchType of a test node
enum : LONG {
  ZV_MATCH_PROTOCOL_PATH = 0,
  ZV_MATCH_DATA_PATTERN = 1,
};
// FromProtocol of a data-pattern test
enum : BYTE {
  ZV_PATTERN_FROM_PACKET = 0,
  ZV_PATTERN_FROM_PROTOCOL = 1,
};

constexpr size_t kRuleTextLimit = 1023;  // characters of FormatRuleNode/FormatProtocolPath

struct ZV_RULE_TREE {
  DWORD NodeType = ZV_RULE_PASS;
  LONG MatchType = ZV_MATCH_PROTOCOL_PATH;
  // Protocol-path tests: 1 = the packet's path may go on below the rule's path.
  BYTE IncludeSubProtocols = 0;
  std::vector<PROTOCOL_HANDLE> ProtocolPath;  // outermost first
  // Data-pattern tests: where PatternOffset counts from.
  BYTE FromProtocol = ZV_PATTERN_FROM_PACKET;
  PROTOCOL_HANDLE PatternProtocol = nullptr;
  DWORD PatternOffset = 0;
  std::vector<BYTE> Pattern;  // its size is the pattern length; compared byte for byte
  std::string RuleDescription;
  ZV_RULE_TREE* TrueBranch = nullptr;
  ZV_RULE_TREE* FalseBranch = nullptr;
};

// The two shared leaves.
ZV_RULE_TREE* RulePassLeaf();
ZV_RULE_TREE* RuleFilterLeaf();
bool IsRuleLeaf(const ZV_RULE_TREE* node);
// Engine start-up: gives the shared leaves their types and installs no rules.
void InitializeRuleLeaves();

// PS_PACKET_DROPPED to discard the packet, PS_SUCCESS to keep it. An empty packet means the
// packet named by the context. Only the context's path and offsets are read.
int MatchRuleTree(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context);
// The branch a test node of a known MatchType chooses; empty for anything else.
ZV_RULE_TREE* TestRuleNode(const ZV_RULE_TREE* node, const ZV_CATPURE_DATA_PACKET* packet,
                           const PACKET_ANALYST_CONTEXT* context);

// The current tree (may be empty).
ZV_RULE_TREE* GetRuleTree();
// Frees the current tree and installs a deep copy of root (no rules for an empty root or
// a leaf). The caller keeps root.
void SetRuleTree(const ZV_RULE_TREE* root);
// Installs root itself as the current tree, taking ownership (a leaf gives no rules).
void InstallRuleTree(ZV_RULE_TREE* root);

// A new node: a PASS-typed record with empty fields, TrueBranch PASS, FalseBranch FILTER.
// The caller sets NodeType 2 and the test fields.
ZV_RULE_TREE* NewRuleNode();
// Copies every field of source into target and copies test-node branches recursively;
// leaf branches stay the same shared leaves.
void CopyRuleTree(ZV_RULE_TREE* target, const ZV_RULE_TREE* source);
// A deep copy of a whole tree; a leaf or an empty tree is returned as it is.
ZV_RULE_TREE* DuplicateRuleTree(const ZV_RULE_TREE* root);
// Frees both branches recursively (leaves are skipped) and empties them.
void FreeRuleTree(ZV_RULE_TREE* node);
// Frees the node with its whole subtree; nothing for an empty node or a leaf.
void DeleteRuleTree(ZV_RULE_TREE* node);

// "PASS", "FILTER", "MATCH Protocol Path: \ETHERNET\IP", "MATCH Data Pattern: <text>",
// or an empty text for anything else.
std::string FormatRuleNode(const ZV_RULE_TREE* node);
// Each protocol name preceded by a backslash: \ETHERNET\IP\TCP.
std::string FormatProtocolPath(const PROTOCOL_HANDLE* handles, size_t count);

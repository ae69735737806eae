// The rule tree section of a capture profile file.
//
// One record per node, root first, each followed by its TrueBranch subtree and then its
// FalseBranch subtree; leaves are records too (all fields 0 or empty). Record:
// DWORD NodeType, LONG MatchType, BYTE IncludeSubProtocols, DWORD path length n,
// n DWORD protocol indexes, BYTE FromProtocol, LONG PatternProtocol index (-1 = none),
// DWORD PatternOffset, LONG pattern length L, L pattern bytes, DWORD description length
// D (NUL included, 0 = none), D bytes, DWORD TrueBranch offset, DWORD FalseBranch offset
// (0 = none).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/io/byte_stream.h"
#include "engine/profiles/rule_tree.h"

// Deepest rule tree read from a file; a deeper subtree is not read (its branch stays empty).
constexpr int kMaxStoredRuleDepth = 1024;

// Writes the tree starting at the writer's position. Protocols are written as their
// registry index, which is their index in the protocol section the file carries.
void WriteRuleTree(ByteWriter& writer, const ZV_RULE_TREE* root);

// Reads the tree whose root record starts at offset. indexList turns the file's protocol
// indexes into registered protocols (empty elements for names not registered). Returns
// the root, or empty when the root record cannot be read or is a leaf (no rules).
// Offsets beyond the file or back to a record already read leave their branch empty.
ZV_RULE_TREE* ReadRuleTree(const std::vector<BYTE>& file, DWORD offset,
                           const std::vector<PROTOCOL_HANDLE>& indexList);

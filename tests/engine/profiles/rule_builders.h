// Building rule nodes in tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/profiles/rule_tree.h"
#include "tests/engine/profiles/protocol_fixture.h"

namespace zv::test {

// Builds a protocol-path test node. Names are resolved through Path, so an unknown name fails the
// test and leaves a null handle in the path. Both branches default to the shared PASS and FILTER
// leaves.
inline ZV_RULE_TREE* PathRule(std::initializer_list<const char*> names, BYTE includeSubProtocols,
                              ZV_RULE_TREE* trueBranch = RulePassLeaf(), ZV_RULE_TREE* falseBranch = RuleFilterLeaf()) {
  ZV_RULE_TREE* node = NewRuleNode();
  node->NodeType = ZV_RULE_MATCH;
  node->MatchType = ZV_MATCH_PROTOCOL_PATH;
  node->IncludeSubProtocols = includeSubProtocols;
  node->ProtocolPath = Path(names);
  node->TrueBranch = trueBranch;
  node->FalseBranch = falseBranch;
  return node;
}

// A data-pattern test counting from the packet (protocol empty) or from a protocol.
inline ZV_RULE_TREE* PatternRule(const char* protocol, DWORD offset, std::vector<BYTE> pattern,
                                 ZV_RULE_TREE* trueBranch = RulePassLeaf(), ZV_RULE_TREE* falseBranch = RuleFilterLeaf()) {
  ZV_RULE_TREE* node = NewRuleNode();
  node->NodeType = ZV_RULE_MATCH;
  node->MatchType = ZV_MATCH_DATA_PATTERN;
  // A null protocol counts the offset from the first byte of the packet, and PatternProtocol stays
  // null in that case.
  node->FromProtocol = protocol != nullptr ? ZV_PATTERN_FROM_PROTOCOL : ZV_PATTERN_FROM_PACKET;
  node->PatternProtocol = protocol != nullptr ? Protocol(protocol) : nullptr;
  node->PatternOffset = offset;
  node->Pattern = std::move(pattern);
  // The description only records the offset; for example, offset 12 gives "pattern at 12".
  node->RuleDescription = "pattern at " + std::to_string(offset);
  node->TrueBranch = trueBranch;
  node->FalseBranch = falseBranch;
  return node;
}

}  // namespace zv::test

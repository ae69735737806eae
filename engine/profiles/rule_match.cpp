// Evaluating the current rule tree over one analysed packet.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/profiles/rule_tree.h"

namespace {

bool MatchProtocolPath(const ZV_RULE_TREE& node, const PACKET_ANALYST_CONTEXT& context) {
  const std::vector<PROTOCOL_HANDLE>& rulePath = node.ProtocolPath;
  const std::vector<PROTOCOL_HANDLE>& packetPath = context.PathProtocols;
  // Rules match on a prefix of the packet's path, so the packet path can never be shorter.
  if (packetPath.size() < rulePath.size()) return false;
  // Without IncludeSubProtocols only an exact path matches: rule \ETHERNET\IP matches packet
  // \ETHERNET\IP but not \ETHERNET\IP\TCP; with it, both match.
  if (node.IncludeSubProtocols == 0 && packetPath.size() != rulePath.size()) return false;
  for (size_t i = 0; i < rulePath.size(); ++i) {
    if (rulePath[i] != packetPath[i]) return false;
  }
  return true;
}

// Where the pattern starts in the frame; false when its protocol is not on the path.
// Kept in 64 bits: a start that lies beyond 4 GiB can never be inside a frame.
bool PatternStart(const ZV_RULE_TREE& node, const PACKET_ANALYST_CONTEXT& context, uint64_t* start) {
  *start = node.PatternOffset;
  // When counting from the packet, PatternOffset is taken from frame byte 0.
  if (node.FromProtocol != ZV_PATTERN_FROM_PROTOCOL) return true;
  if (node.PatternProtocol == nullptr) return false;
  // Only positions present in both vectors are searched, so unequal lengths cannot read past
  // either one.
  size_t count = std::min(context.PathProtocols.size(), context.PathOffsets.size());
  for (size_t i = 0; i < count; ++i) {
    // The first occurrence on the path wins, so a protocol nested inside itself uses its outer
    // offset.
    if (context.PathProtocols[i] == node.PatternProtocol) {
      *start += context.PathOffsets[i];
      return true;
    }
  }
  return false;
}

bool MatchDataPattern(const ZV_RULE_TREE& node, const ZV_CATPURE_DATA_PACKET* packet,
                      const PACKET_ANALYST_CONTEXT& context) {
  if (packet == nullptr) return false;
  uint64_t start = 0;
  if (!PatternStart(node, context, &start)) return false;
  uint64_t length = node.Pattern.size();
  // In 64 bits the sum cannot wrap: offset 10 with a 4-byte pattern needs at least 14 captured
  // bytes.
  if (start + length > packet->Header.CapturedLength) return false;
  // An empty pattern matches whenever its start lies inside the frame or exactly at its end.
  return length == 0 || std::memcmp(packet->Frame + start, node.Pattern.data(), length) == 0;
}

}  // namespace

ZV_RULE_TREE* TestRuleNode(const ZV_RULE_TREE* node, const ZV_CATPURE_DATA_PACKET* packet,
                           const PACKET_ANALYST_CONTEXT* context) {
  if (node == nullptr || context == nullptr || node->NodeType != ZV_RULE_MATCH) return nullptr;
  // A null packet falls back to the context's packet; MatchDataPattern still rejects when both are
  // null.
  if (packet == nullptr) packet = context->Packet;
  bool holds = false;
  switch (node->MatchType) {
    case ZV_MATCH_PROTOCOL_PATH: holds = MatchProtocolPath(*node, *context); break;
    case ZV_MATCH_DATA_PATTERN: holds = MatchDataPattern(*node, packet, *context); break;
    default: return nullptr;
  }
  // The chosen branch may be a leaf, another test node, or null.
  return holds ? node->TrueBranch : node->FalseBranch;
}

int MatchRuleTree(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context) {
  // Walks from the root, taking one branch per test; a null root means no rules.
  for (const ZV_RULE_TREE* node = GetRuleTree(); node != nullptr;) {
    if (node->NodeType == ZV_RULE_PASS) return PS_SUCCESS;
    if (node->NodeType == ZV_RULE_FILTER) return PS_PACKET_DROPPED;
    node = TestRuleNode(node, packet, context);
  }
  // Reached for an empty tree, or when a test gives no branch (an unknown MatchType or a null
  // branch): the packet is kept.
  return PS_SUCCESS;
}

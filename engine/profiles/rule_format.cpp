// The texts of rule nodes and protocol paths, as the rule view and dialogs show them.
#include "engine/profiles/rule_tree.h"
#include "sdk/text_copy.h"

namespace {

std::string LimitRuleText(std::string text) {
  // Every caller's text is bounded by the same prefix, the one Utf8PrefixLength gives for
  // kRuleTextLimit.
  text.resize(Utf8PrefixLength(text, kRuleTextLimit));
  return text;
}

}  // namespace

std::string FormatProtocolPath(const PROTOCOL_HANDLE* handles, size_t count) {
  std::string text;
  // Building stops once the limit is passed, so a very long path is not built in full;
  // LimitRuleText trims the overshoot.
  for (size_t i = 0; i < count && text.size() <= kRuleTextLimit; ++i) {
    text += '\\';
    // An unresolved handle still adds its backslash: ETHERNET, null, TCP gives \ETHERNET\\TCP.
    if (handles[i] != nullptr) text += BoundedText(handles[i]->ProtocolName);
  }
  return LimitRuleText(std::move(text));
}

std::string FormatRuleNode(const ZV_RULE_TREE* node) {
  if (node == nullptr) return "";
  switch (node->NodeType) {
    case ZV_RULE_PASS: return "PASS";
    case ZV_RULE_FILTER: return "FILTER";
    case ZV_RULE_MATCH: break;
    default: return "";
  }
  if (node->MatchType == ZV_MATCH_PROTOCOL_PATH) {
    // The prefix counts toward the limit, so it shortens the room left for the path.
    return LimitRuleText("MATCH Protocol Path: " + FormatProtocolPath(node->ProtocolPath.data(), node->ProtocolPath.size()));
  }
  if (node->MatchType == ZV_MATCH_DATA_PATTERN) {
    std::string description(node->RuleDescription.c_str());  // up to its NUL
    return LimitRuleText("MATCH Data Pattern: " + description);
  }
  return "";
}

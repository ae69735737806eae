// Walking a decoded field tree in reading order: a node, then its children, then its
// next sibling. Iterative, so a deep tree cannot exhaust the stack.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "sdk/zvsdk.h"

// A node's text, ending at its NUL or at the end of its buffer.
inline std::string_view FieldNodeText(const ZV_PACKET_FIELD_NODE* node) {
  if (node->FieldText.Data == nullptr) return {};
  return std::string_view(node->FieldText.Data, strnlen(node->FieldText.Data, node->FieldText.Size));
}

// Calls visit(node, depth) for every node from `first` on, top-level nodes at depth 0.
template <typename Visit>
void WalkFieldTree(const ZV_PACKET_FIELD_NODE* first, Visit visit) {
  struct Pending {
    const ZV_PACKET_FIELD_NODE* node;
    size_t depth;
  };
  std::vector<Pending> stack;
  if (first != nullptr) stack.push_back({first, 0});
  while (!stack.empty()) {
    Pending current = stack.back();
    stack.pop_back();
    visit(current.node, current.depth);
    if (current.node->Next != nullptr) stack.push_back({current.node->Next, current.depth});
    if (current.node->FirstChild != nullptr) stack.push_back({current.node->FirstChild, current.depth + 1});
  }
}

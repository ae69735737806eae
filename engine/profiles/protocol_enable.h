// The protocol enable flags: the Disabled byte of each protocol tree node's attribute
// block (the "Protocol Filter" check boxes; 1 = unchecked).
#pragma once

#include <cstddef>

#include "engine/dissection/protocol_registry.h"
#include "sdk/zvsdk.h"

// Walks the protocol tree along the path (element 0 among the root and its siblings,
// each further element among the children of the node found last) and returns 1
// (discard) when the deepest node found is disabled, else 0. A path whose first element
// is not in the tree, or an empty path, is kept.
int CheckProtocolEnable(ZV_CATPURE_DATA_PACKET* packet, const PROTOCOL_HANDLE* path, DWORD count);

// The tree node whose path from the root is exactly the given path; empty when the whole
// path is not found.
ZV_PROTOCOL_NODE* FindProtocolNode(const PROTOCOL_HANDLE* path, size_t count);

// Calls visit for every node of the protocol tree, depth first, a node before its children.
template <typename Visit>
void ForEachProtocolNode(ZV_PROTOCOL_NODE* node, Visit&& visit) {
  for (; node != nullptr; node = node->NextSibling) {
    visit(node);
    ForEachProtocolNode(node->FirstChild, visit);
  }
}

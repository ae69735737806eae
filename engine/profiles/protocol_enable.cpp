/*
 * Finds protocol tree nodes by a path of protocol handles. WalkPath starts at the root level,
 * matches one element per level among siblings, and reports how far it got. CheckProtocolEnable
 * uses the deepest node reached, even on a partial match, while FindProtocolNode requires the
 * whole path.
 */
#include "engine/profiles/protocol_enable.h"

namespace {

ZV_PROTOCOL_NODE* FindAmongSiblings(ZV_PROTOCOL_NODE* node, PROTOCOL_HANDLE protocol) {
  for (; node != nullptr; node = node->NextSibling) {
    if (node->Protocol == protocol) return node;
  }
  return nullptr;
}

// The deepest node reached along the path, and how many path elements it took.
ZV_PROTOCOL_NODE* WalkPath(const PROTOCOL_HANDLE* path, size_t count, size_t* matched) {
  ZV_PROTOCOL_NODE* found = nullptr;
  ZV_PROTOCOL_NODE* level = PsGetProtocolTree();
  size_t i = 0;
  for (; i < count; ++i) {
    ZV_PROTOCOL_NODE* node = FindAmongSiblings(level, path[i]);
    if (node == nullptr) break;
    found = node;
    level = node->FirstChild;
  }
  *matched = i;
  return found;
}

}  // namespace

int CheckProtocolEnable(ZV_CATPURE_DATA_PACKET*, const PROTOCOL_HANDLE* path, DWORD count) {
  if (path == nullptr) return 0;
  size_t matched = 0;
  const ZV_PROTOCOL_NODE* deepest = WalkPath(path, count, &matched);
  // A partial match counts: for a path of three where only the first two are found, the second
  // node's flag decides. Only the value 1 discards.
  return deepest != nullptr && deepest->Attributes.Disabled == 1 ? 1 : 0;
}

ZV_PROTOCOL_NODE* FindProtocolNode(const PROTOCOL_HANDLE* path, size_t count) {
  if (path == nullptr || count == 0) return nullptr;
  size_t matched = 0;
  ZV_PROTOCOL_NODE* node = WalkPath(path, count, &matched);
  // The node is returned only when every element was found; if 2 of 3 are found, the result is
  // nullptr.
  return matched == count ? node : nullptr;
}

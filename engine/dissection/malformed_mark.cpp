/*
 * Marks a packet malformed from its decode: either the root decoder refused it, or a field node
 * named exactly "Malformed" appears anywhere in its tree.
 */
#include "engine/dissection/malformed_mark.h"

#include <cstring>
#include <string_view>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/field_tree_walk.h"

namespace {

bool HasMalformedNode(const ZV_PACKET_FIELD_NODE* first) {
  bool found = false;
  WalkFieldTree(first, [&found](const ZV_PACKET_FIELD_NODE* node, size_t) {
    const bufferPtr<char>& name = node->FieldName;
    if (found || name.Data == nullptr) return;
    // Case-sensitive whole-name match; after a hit the walk still visits the remaining nodes but
    // tests nothing.
    found = std::string_view(name.Data, strnlen(name.Data, name.Size)) == "Malformed";
  });
  return found;
}

}  // namespace

int PsIsPacketMalformed(ZV_CATPURE_DATA_PACKET* packet, BYTE* malformed) {
  if (malformed == nullptr) return PS_INVALID_PARAMETER;
  *malformed = 0;
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  int status = PsGetPacketFieldTree(packet, &tree);
  // A refused frame is marked and still reported as success; any other failure leaves the mark at
  // 0.
  if (status == PS_INVALID_PACKET) *malformed = 1;
  if (status != PS_SUCCESS) return PS_SUCCESS;
  *malformed = HasMalformedNode(tree) ? 1 : 0;
  PsFreeFieldNodes(tree, 1, 1);
  return PS_SUCCESS;
}

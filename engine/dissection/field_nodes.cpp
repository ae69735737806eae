#include "engine/dissection/field_nodes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sdk/buffer_ptr.h"

namespace {

void ReleaseNode(ZV_PACKET_FIELD_NODE* node) {
  ReleaseBufferPtr(node->FieldProtocol);
  ReleaseBufferPtr(node->FieldName);
  ReleaseBufferPtr(node->FieldText);
  std::free(node);
}

}  // namespace

int PsAllocateFieldNode(ZV_PACKET_FIELD_NODE** node) {
  if (node == nullptr) return PS_INVALID_PARAMETER;
  *node = nullptr;
  auto* created = static_cast<ZV_PACKET_FIELD_NODE*>(std::calloc(1, sizeof(ZV_PACKET_FIELD_NODE)));
  if (created == nullptr) return PS_INSUFFICIENT_MEMORY;
  created->FieldProtocol = AllocateBufferPtr<char>(ZV_FIELD_TEXT_SIZE);
  created->FieldName = AllocateBufferPtr<char>(ZV_FIELD_TEXT_SIZE);
  created->FieldText = AllocateBufferPtr<char>(ZV_FIELD_TEXT_SIZE);
  if (created->FieldProtocol.Data == nullptr || created->FieldName.Data == nullptr ||
      created->FieldText.Data == nullptr) {
    ReleaseNode(created);
    return PS_INSUFFICIENT_MEMORY;
  }
  *node = created;
  return PS_SUCCESS;
}

int PsAllocateProtocolFieldNode(PROTOCOL_HANDLE protocol, ZV_PACKET_FIELD_NODE** node) {
  int status = PsAllocateFieldNode(node);
  if (status == PS_SUCCESS) (*node)->Protocol = protocol;
  return status;
}

int PsFreeFieldNodes(ZV_PACKET_FIELD_NODE* node, BYTE children, BYTE siblings) {
  if (node == nullptr) return PS_INVALID_PARAMETER;
  // Iterative walk: trees of long frames may be wide and deep.
  std::vector<ZV_PACKET_FIELD_NODE*> pending;
  if (children == 1 && node->FirstChild != nullptr) pending.push_back(node->FirstChild);
  if (siblings == 1 && node->Next != nullptr) pending.push_back(node->Next);
  ReleaseNode(node);
  while (!pending.empty()) {
    ZV_PACKET_FIELD_NODE* current = pending.back();
    pending.pop_back();
    if (current->FirstChild != nullptr) pending.push_back(current->FirstChild);
    if (current->Next != nullptr) pending.push_back(current->Next);
    ReleaseNode(current);
  }
  return PS_SUCCESS;
}

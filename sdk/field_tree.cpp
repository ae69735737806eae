/*
 * Builds one layer's field-node tree for PA_QUERY_FIELD_TREE from nodes the host allocates, then
 * passes the query on to the child layer. Top makes the single top node and Add appends children.
 * After the first failure every call does nothing, so status_ carries that error to
 * FinishFieldTree. FinishFieldTree adds any missing Malformed mark, frees the tree on failure and
 * links in the child layer's nodes. NewNode clamps extents to the layer's bytes, and a
 * thread-local flag set by KeysOnlyScope tells SetTextKey that texts are skipped.
 */
#include "sdk/field_tree.h"

#include <algorithm>
#include <cstdarg>

#include "sdk/decoder_text.h"
#include "sdk/text_copy.h"

namespace zv::decoder {

namespace {

constexpr size_t kNodeTextSize = 1024;

void CopyText(bufferPtr<char>& buffer, const char* text) {
  // A null text becomes an empty one, and a node without a buffer is left untouched.
  if (buffer.Data != nullptr && buffer.Size != 0) CopyTextField(buffer.Data, buffer.Size, text == nullptr ? "" : text);
}

void FormatNodeText(bufferPtr<char>& buffer, const char* format, va_list arguments) {
  if (buffer.Data != nullptr && buffer.Size != 0) FormatTextV(buffer.Data, buffer.Size, format, arguments);
}

void AppendChild(FieldNode* parent, FieldNode* child) {
  // Walks the sibling list on each add, so children keep the order they were added in.
  if (parent->FirstChild == nullptr) {
    parent->FirstChild = child;
    return;
  }
  FieldNode* last = parent->FirstChild;
  while (last->Next != nullptr) last = last->Next;
  last->Next = child;
}

}  // namespace

FieldTree::FieldTree(const Protocol& self, const LayerContext& layer, DWORD start, DWORD flags)
    : self_(self),
      fieldProtocol_(self.fieldProtocol),
      layer_(layer),
      start_(start),
      flags_(flags) {}

FieldNode* FieldTree::NewNode(FieldExtent extent, const char* name) {
  PROTOCOL_ANALYST_HOST* host = Host();
  if (host == nullptr || host->PsAllocateProtocolFieldNode == nullptr) {
    status_ = PS_NOT_INITIALIZED;
    return nullptr;
  }
  FieldNode* node = nullptr;
  int status = host->PsAllocateProtocolFieldNode(self_.handle, &node);
  if (status != PS_SUCCESS || node == nullptr) {
    status_ = status != PS_SUCCESS ? status : PS_INSUFFICIENT_MEMORY;
    return nullptr;
  }
  DWORD layerBits = layer_.length * 8;
  // The 64-bit sum cannot wrap. With a 4-byte layer (32 bits), Bytes(2, 4) is offset 16 and length
  // 32: 48 is over 32, so the tree is marked cut short and the node keeps 16 bits from bit 16.
  if (uint64_t{extent.bitOffset} + extent.bitLength > layerBits) cutShort_ = true;
  DWORD offset = std::min(extent.bitOffset, layerBits);
  node->BitOffset = start_ * 8 + offset;
  node->BitLength = std::min(extent.bitLength, layerBits - offset);
  // Keys-only nodes get no protocol or name text.
  if (KeysOnly()) return node;
  // top_ is still empty while Top builds its node, so the top node always carries the protocol's
  // own fieldProtocol, even after UseFieldProtocol.
  CopyText(node->FieldProtocol, top_ == nullptr ? self_.fieldProtocol : fieldProtocol_);
  CopyText(node->FieldName, name);
  return node;
}

FieldNode* FieldTree::Top(FieldExtent extent, const char* format, ...) {
  if (status_ != PS_SUCCESS) return nullptr;
  if (top_ != nullptr) {
    status_ = PS_INVALID_PARAMETER;  // one top node per layer
    return nullptr;
  }
  top_ = NewNode(extent, self_.fieldProtocol);
  if (top_ == nullptr || KeysOnly()) return top_;
  va_list arguments;
  va_start(arguments, format);
  FormatNodeText(top_->FieldText, format, arguments);
  va_end(arguments);
  return top_;
}

FieldNode* FieldTree::Add(FieldNode* parent, FieldExtent extent, const char* name, const char* format, ...) {
  if (status_ != PS_SUCCESS) return nullptr;
  if (parent == nullptr) {
    status_ = PS_INVALID_PARAMETER;
    return nullptr;
  }
  FieldNode* node = NewNode(extent, name);
  // NewNode has already recorded the failure, and the node is not linked.
  if (node == nullptr) return nullptr;
  if (!KeysOnly()) {
    va_list arguments;
    va_start(arguments, format);
    FormatNodeText(node->FieldText, format, arguments);
    va_end(arguments);
  }
  AppendChild(parent, node);
  return node;
}

FieldNode* FieldTree::Malformed(FieldNode* parent, FieldExtent extent, const char* reasonFormat, ...) {
  malformedShown_ = true;
  // The flag is set even if Add then fails. In keys-only mode no reason is formatted.
  if (KeysOnly()) return Add(parent, extent, "Malformed", "%s", "");
  char reason[kNodeTextSize];
  va_list arguments;
  va_start(arguments, reasonFormat);
  FormatTextV(reason, sizeof reason, reasonFormat, arguments);
  va_end(arguments);
  // The reason is formatted into a local buffer first because a va_list cannot be passed on to
  // Add's variadic format.
  return Add(parent, extent, "Malformed", "[Malformed or truncated: %s]", reason);
}

void FieldTree::Append(FieldTree& next) {
  if (status_ == PS_SUCCESS && top_ == nullptr) status_ = PS_INVALID_PARAMETER;  // nothing to link to
  if (status_ == PS_SUCCESS && next.status_ != PS_SUCCESS) status_ = next.status_;
  if (status_ != PS_SUCCESS) {
    // After a failure nothing owns the nodes of next any more, so they are freed here.
    next.Discard();
    return;
  }
  if (next.top_ == nullptr) return;  // the other protocol showed nothing
  FieldNode* last = top_;
  while (last->Next != nullptr) last = last->Next;
  // Clearing next.top_ hands the chain to this tree, so discarding next later cannot free it.
  last->Next = next.top_;
  next.top_ = nullptr;
}

void FieldTree::Discard() {
  if (top_ != nullptr && Host() != nullptr) Host()->PsFreeFieldNodes(top_, 1, 1);
  // Clearing top_ makes a second Discard do nothing.
  top_ = nullptr;
}

namespace detail {

namespace {
thread_local bool tBuildingKeysOnly = false;
}  // namespace

// The previous value is restored on exit, so nested scopes unwind correctly.
KeysOnlyScope::KeysOnlyScope(bool keysOnly) : previous_(tBuildingKeysOnly) { tBuildingKeysOnly = keysOnly; }
KeysOnlyScope::~KeysOnlyScope() { tBuildingKeysOnly = previous_; }
bool BuildingKeysOnly() { return tBuildingKeysOnly; }

FieldNode** FieldTreeOutput(const Query& query) {
  if (query.context == nullptr || query.out == nullptr || query.outLength < sizeof(FieldNode*)) return nullptr;
  return static_cast<FieldNode**>(query.out);
}

// The mark of a layer the decoder did not mark itself: the child that refused the bytes
// after the header, what the analysis found, or fields cut to the layer's bytes.
void AddMalformedMark(FieldTree& tree, const LayerContext& layer) {
  FieldNode* top = tree.TopNode();
  if (top == nullptr) return;
  // A refused child is marked even when the decoder marked the layer itself. The analysis finding
  // and cut fields are marked only when no Malformed node exists yet.
  if (layer.refusedChild != nullptr && layer.refusedLength == 0) {
    tree.Malformed(top, tree.Payload(), "no bytes follow this header for %s", layer.refusedChild->ProtocolName);
  } else if (layer.refusedChild != nullptr) {
    tree.Malformed(top, tree.Payload(), "%s cannot decode the %u bytes after this header",
                   layer.refusedChild->ProtocolName, layer.refusedLength);
  } else if (!tree.MalformedShown() && layer.malformed != nullptr) {
    tree.Malformed(top, tree.Header(), "%s", layer.malformed);
  } else if (!tree.MalformedShown() && tree.FieldCutShort()) {
    tree.Malformed(top, tree.Header(), "a field runs past the %u bytes of this layer", layer.length);
  }
}

int FinishFieldTree(const Query& query, FieldTree& tree, const LayerContext& layer, FieldNode** out) {
  if (tree.Status() == PS_SUCCESS) AddMalformedMark(tree, layer);
  int status = tree.Status();
  // A description that succeeded but made no top node is still a failure.
  if (status == PS_SUCCESS && tree.TopNode() == nullptr) status = PS_FAILURE;
  if (status != PS_SUCCESS) {
    tree.Discard();
    *out = nullptr;
    return status;
  }
  FieldNode* top = tree.TopNode();
  *out = top;
  query.SetUsed(sizeof top);
  if (layer.HasChild()) {
    // For a layer at byte 14 with a 20-byte header, the child starts at 34.
    DWORD childStart = query.StartOffset() + layer.headerLength;
    const ZV_CONTEXT_HEAD& head = layer.head;
    FieldNode** place = &top->Next;
    // The child's top node goes after the last field of the top node instead of after the top node
    // itself.
    if (tree.ChildUnderTop()) {
      place = &top->FirstChild;
      while (*place != nullptr) place = &(*place)->Next;
    }
    DWORD ignored = 0;
    ZV_FIELD_TREE_REQUEST request{childStart, query.FieldTreeFlags()};
    // The flags go on only when there are any, so that children see the plain start offset as before.
    DWORD inLength = request.Flags != 0 ? sizeof request : sizeof childStart;
    // The child's status is ignored, so the layers built so far are kept.
    head.ChildProtocol->QueryHandler(head.ChildContext, PA_QUERY_FIELD_TREE, &request, inLength, place,
                                     sizeof *place, &ignored);
  }
  return PS_SUCCESS;
}

}  // namespace detail
}  // namespace zv::decoder

// The field tree query (PA_QUERY_FIELD_TREE): one top node per layer holding its one-line
// description, its fields as children (sub-fields under their field), and the child
// layer's top node linked as the top node's Next.
//
// Field positions are given relative to the layer's first byte and turned into frame bit
// positions (start * 8 + position); every extent is clamped to the bytes the layer was
// given. Inside a byte, bit 0 is the least significant bit.
//
//   void DescribeLlc(const LlcContext& llc, FieldTree& tree) {
//     FieldNode* top = tree.Top(tree.Header(), "LLC: DSAP = 0x%02X, ...", llc.dsap, ...);
//     tree.Add(top, Bytes(0, 1), "DSAP", "DSAP = 0x%02X", llc.dsap);
//     FieldNode* flags = tree.Add(top, Bytes(4, 1), "Flags", "Flags = 0x%02X", flags);
//     tree.Add(flags, Bits(4, 7, 1), "", "%s = %s", BitString(flags, 7, 7, 8).c_str(), "...");
//     if (tree.PayloadUndecoded()) tree.Add(top, tree.Payload(), "LLC Data", "...", ...);
//   }
//   case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gLlc, DescribeLlc);
//
// A failed allocation makes every later Top/Add do nothing and return empty, so a
// description is written straight through; AnswerFieldTree then frees what was built.
//
// A host that reads only keys (a display filter) asks with ZV_FIELD_TREE_KEYS_ONLY: the
// tree then has the same nodes, extents and keys, but Top and Add format no texts, and
// SetTextKey writes the value itself as the node's text. Describe functions need not care.
#pragma once

#include "sdk/decoder_host.h"
#include "sdk/layer.h"
#include "sdk/query.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

using FieldNode = ZV_PACKET_FIELD_NODE;

// A span of bits relative to the first bit of the layer.
struct FieldExtent {
  DWORD bitOffset;
  DWORD bitLength;
};
// Whole bytes [offset, offset + count) of the layer.
constexpr FieldExtent Bytes(DWORD offset, DWORD count) { return FieldExtent{offset * 8, count * 8}; }
// Bits firstBit .. firstBit + count - 1 of byte `byte` of the layer.
constexpr FieldExtent Bits(DWORD byte, DWORD firstBit, DWORD count) {
  return FieldExtent{byte * 8 + firstBit, count};
}

class FieldTree {
 public:
  // flags: the ZV_FIELD_TREE_... flags of the query.
  FieldTree(const Protocol& self, const LayerContext& layer, DWORD start, DWORD flags);
  FieldTree(const FieldTree&) = delete;
  FieldTree& operator=(const FieldTree&) = delete;

  // The layer's start offset in the frame, in bytes.
  DWORD Start() const { return start_; }
  FieldExtent Header() const { return Bytes(0, layer_.headerLength); }
  FieldExtent Payload() const { return Bytes(layer_.headerLength, layer_.PayloadLength()); }
  // True when the layer has no child and bytes remain after its header: link-layer and
  // transport decoders then add a last node covering them.
  bool PayloadUndecoded() const { return !layer_.HasChild() && layer_.PayloadLength() != 0; }

  // The layer's top node; its name is the protocol's fieldProtocol.
  FieldNode* Top(FieldExtent extent, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // A node appended to parent's children.
  FieldNode* Add(FieldNode* parent, FieldExtent extent, const char* name, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  // A mark of its own on a layer that was cut short or does not fit its own lengths:
  // a node named "Malformed" whose text is "[Malformed or truncated: <reason>]".
  FieldNode* Malformed(FieldNode* parent, FieldExtent extent, const char* reasonFormat, ...)
      __attribute__((format(printf, 4, 5)));

  // The child layer's top node goes below this layer's top node, after its fields, instead
  // of after it (the connection monitor's packets show the application inside TCP or UDP).
  void PlaceChildUnderTop() { childUnderTop_ = true; }
  bool ChildUnderTop() const { return childUnderTop_; }

  // FieldProtocol of the nodes added from now on (a block of fields that a protocol shows
  // under another text); the top node always carries the protocol's own.
  void UseFieldProtocol(const char* fieldProtocol) { fieldProtocol_ = fieldProtocol; }

  // Links the top node of `next` (when it has one) after this top node, as its Next: the
  // nodes a layer builds on behalf of a protocol it could not hand its payload to. A
  // failure of `next` becomes this tree's; from then on this tree owns (and frees) the
  // nodes of both.
  void Append(FieldTree& next);

  // True when a node was cut to the layer's bytes (its field runs past them) or a
  // Malformed node was added.
  bool FieldCutShort() const { return cutShort_; }
  bool MalformedShown() const { return malformedShown_; }

  int Status() const { return status_; }
  FieldNode* TopNode() const { return top_; }
  // The query's ZV_FIELD_TREE_... flags, for a tree built on behalf of another protocol.
  DWORD Flags() const { return flags_; }
  // True when the host reads only keys: texts are left empty.
  bool KeysOnly() const { return (flags_ & ZV_FIELD_TREE_KEYS_ONLY) != 0; }
  // Frees every node built so far.
  void Discard();

 private:
  FieldNode* NewNode(FieldExtent extent, const char* name);

  const Protocol& self_;
  const char* fieldProtocol_;
  const LayerContext& layer_;
  DWORD start_;
  DWORD flags_;
  FieldNode* top_ = nullptr;
  int status_ = PS_SUCCESS;
  bool childUnderTop_ = false;
  bool cutShort_ = false;
  bool malformedShown_ = false;
};

// Names the document that defines a node's field (shown as the node's secondary text);
// nothing happens to an empty node. The text must live as long as the library.
inline void SetReference(FieldNode* node, const char* reference) {
  if (node != nullptr) node->Reference = reference;
}

namespace detail {
// Marks this thread as building a keys-only tree while it lives (SetTextKey reads it).
class KeysOnlyScope {
 public:
  explicit KeysOnlyScope(bool keysOnly);
  ~KeysOnlyScope();
  KeysOnlyScope(const KeysOnlyScope&) = delete;
  KeysOnlyScope& operator=(const KeysOnlyScope&) = delete;

 private:
  bool previous_;
};
bool BuildingKeysOnly();

FieldNode** FieldTreeOutput(const Query& query);
int FinishFieldTree(const Query& query, FieldTree& tree, const LayerContext& layer, FieldNode** out);
}  // namespace detail

// PS_INVALID_PARAMETER without context or with an output smaller than a node pointer; else
// empties the caller's node pointer, lets `describe` build the layer's nodes and stores the
// top node there. A failure frees this layer's nodes, leaves the pointer empty and is returned.
// With a child, the query goes on with the child's start offset into the top node's Next;
// the child's answer is ignored (the layers built so far stay), `used` is a pointer's size.
template <typename Context>
int AnswerFieldTree(const Query& query, const Protocol& self, void (*describe)(const Context&, FieldTree&)) {
  FieldNode** out = detail::FieldTreeOutput(query);
  if (out == nullptr) return PS_INVALID_PARAMETER;
  *out = nullptr;
  const Context& context = *query.ContextAs<Context>();
  FieldTree tree(self, context.layer, query.StartOffset(), query.FieldTreeFlags());
  {
    detail::KeysOnlyScope scope(tree.KeysOnly());
    describe(context, tree);
  }
  return detail::FinishFieldTree(query, tree, context.layer, out);
}

}  // namespace zv::decoder

// Field keys on field nodes: a decoder names its keys once as static records, puts one on
// a node right after adding it, and lists them for PA_QUERY_FIELD_KEYS.
//
//   constexpr FieldKey kIpAddr{"ip.addr", ZV_FIELD_IPV4, "Source or Destination Address", nullptr};
//   constexpr FieldKey kIpSrc{"ip.src", ZV_FIELD_IPV4, "Source Address", &kIpAddr};
//   constexpr const FieldKey* kIpKeys[] = {&kIpAddr, &kIpSrc, nullptr};
//
//   SetKey(tree.Add(top, Bytes(12, 4), "Source", "Source = %s", text), kIpSrc, source);
//   case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kIpKeys);
//
// Nothing happens to an empty node, so a call may wrap tree.Add directly. Keys never
// change a node's text. docs/display-filters.md lists the keys and their types.
#pragma once

#include <cstdint>

#include "sdk/query.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

using FieldKey = ZV_FIELD_KEY;

// A key whose value is the node's own frame bytes (ZV_FIELD_HARDWARE, ZV_FIELD_IPV6,
// ZV_FIELD_BYTES) or that has none (ZV_FIELD_PROTOCOL, on a layer's top node).
ZV_PACKET_FIELD_NODE* SetKey(ZV_PACKET_FIELD_NODE* node, const FieldKey& key);
// A key with a number: ZV_FIELD_UNSIGNED, ZV_FIELD_IPV4 (the address in host order).
ZV_PACKET_FIELD_NODE* SetKey(ZV_PACKET_FIELD_NODE* node, const FieldKey& key, uint64_t number);
// A ZV_FIELD_TEXT key whose value is `value` as it stands in the node's text (its first
// occurrence); when the text does not hold it (cut at the node text's size), what of it
// the text holds from the first byte of the value is kept, or nothing.
// In a keys-only tree (field_tree.h) the node has no text yet: `value` becomes its text.
ZV_PACKET_FIELD_NODE* SetTextKey(ZV_PACKET_FIELD_NODE* node, const FieldKey& key, const char* value);

// The key named `key` that the protocol `protocolName` lists (asked at bind time with its
// PA_QUERY_FIELD_KEYS), so that a field two libraries decode carries the one listed key
// and a filter on it finds both; empty when that protocol is absent or lists no such key
// (the caller then lists a key of its own).
const FieldKey* FindListedKey(const char* protocolName, const char* key);

// PA_QUERY_FIELD_KEYS: stores `keys` (the first of the protocol's key pointers, the list
// ending with an empty one) as the answer.
int AnswerFieldKeys(const Query& query, const FieldKey* const* keys);

}  // namespace zv::decoder

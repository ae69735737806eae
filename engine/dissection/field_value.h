// The value a keyed field node holds, read in place (no allocation), and its text as
// field exports print it.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/zvsdk.h"

struct FieldValue {
  const ZV_FIELD_KEY* key = nullptr;  // empty: the node has no key
  uint64_t number = 0;                // ZV_FIELD_UNSIGNED, ZV_FIELD_IPV4, ZV_FIELD_TIME
  const BYTE* bytes = nullptr;        // hardware, IPv6 and bytes keys: the node's frame bytes;
  size_t length = 0;                  //   text keys: the value's part of the node text
};

// The node's key and value. Frame bytes are those of the node's extent that lie within
// the frame's `frameLength` bytes; a text value only what lies within the node's text.
FieldValue GetFieldValue(const ZV_PACKET_FIELD_NODE* node, const BYTE* frame, DWORD frameLength);

// The value's text, appended to `out`: unsigned numbers in decimal, IPv4 addresses dotted,
// hardware addresses as six colon-separated lower-case hex pairs, IPv6 addresses in RFC
// 5952 form, bytes as lower-case hex pairs without separators, texts as they stand, times
// as the packet list shows them (UTC); nothing for a protocol key.
void AppendFieldValueText(const FieldValue& value, std::string& out);

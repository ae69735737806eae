// The field keys known to the host: its own frame keys and those every registered protocol
// lists for PA_QUERY_FIELD_KEYS, and reading the key a decoder put on a field node.
#pragma once

#include <string_view>
#include <vector>

#include "sdk/zvsdk.h"

// Keys of the frame itself, valued by the host from the packet record, not by a decoder.
extern const ZV_FIELD_KEY kFrameNumberKey;  // frame.number: the packet's number, from 1
extern const ZV_FIELD_KEY kFrameLengthKey;  // frame.len: its length on the wire
extern const ZV_FIELD_KEY kFrameTimeKey;    // frame.time: its time stamp
// Keys of the packet's place in its list, valued by whoever walks the list in order.
extern const ZV_FIELD_KEY kTcpStreamKey;    // tcp.stream: its TCP conversation's number, from 0
extern const ZV_FIELD_KEY kUdpStreamKey;    // udp.stream: its UDP conversation's number, from 0

struct FieldKeyEntry {
  const ZV_FIELD_KEY* key;
  const char* protocol;  // the registered protocol name; "frame", "TCP" or "UDP" for the host's keys
};

// The frame and stream keys, then each registered protocol's keys in the order it lists them. A
// protocol without an answer lists none.
std::vector<FieldKeyEntry> PsGetFieldKeys();

// The key on a node; Key is empty when the node has none.
ZV_FIELD_NODE_KEY PsGetFieldNodeKey(const ZV_PACKET_FIELD_NODE* node);

// "protocol", "unsigned", "ipv4", "hardware", "ipv6", "bytes", "text", "time"; "unknown"
// for any other value.
std::string_view FieldKeyTypeName(DWORD type);

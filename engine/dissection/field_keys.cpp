/*
 * Lists the field keys a filter or export can name: five keys the host values itself, then those
 * each registered protocol returns for PA_QUERY_FIELD_KEYS as a null-ended array of key pointers.
 * It also reads the key a decoder stored in a field node's Reserved bytes, and names a key type as
 * text.
 */
#include "engine/dissection/field_keys.h"

#include <cstring>

#include "engine/dissection/protocol_query.h"
#include "engine/dissection/protocol_registry.h"

const ZV_FIELD_KEY kFrameNumberKey{"frame.number", ZV_FIELD_UNSIGNED, "Frame Number", nullptr};
const ZV_FIELD_KEY kFrameLengthKey{"frame.len", ZV_FIELD_UNSIGNED, "Frame Length on the Wire", nullptr};
const ZV_FIELD_KEY kFrameTimeKey{"frame.time", ZV_FIELD_TIME, "Arrival Time", nullptr};
const ZV_FIELD_KEY kTcpStreamKey{"tcp.stream", ZV_FIELD_UNSIGNED, "Stream index (TCP conversation number, from 0)",
                                 nullptr};
const ZV_FIELD_KEY kUdpStreamKey{"udp.stream", ZV_FIELD_UNSIGNED, "Stream index (UDP conversation number, from 0)",
                                 nullptr};

namespace {

// A decoder's list is trusted to end; this only stops one that forgot its end marker
// from running through memory forever.
constexpr size_t kMaximumKeysPerProtocol = 4096;

// Asks for the array pointer itself, written into `keys`; any status but PS_SUCCESS, or an answer
// shorter than a pointer, counts as no list.
const ZV_FIELD_KEY* const* ProtocolKeys(PROTOCOL_HANDLE protocol) {
  const ZV_FIELD_KEY* const* keys = nullptr;
  DWORD used = 0;
  int status = QueryProtocol(protocol, PA_QUERY_FIELD_KEYS, nullptr, 0, &keys, sizeof keys, &used);
  return status == PS_SUCCESS && used >= sizeof keys ? keys : nullptr;
}

}  // namespace

// The host's keys come first, so they precede every protocol's. A protocol entry whose Key name is
// null is skipped, and a protocol's list stops at its first null pointer or after 4096 entries.
std::vector<FieldKeyEntry> PsGetFieldKeys() {
  std::vector<FieldKeyEntry> entries{{&kFrameNumberKey, "frame"}, {&kFrameLengthKey, "frame"},
                                     {&kFrameTimeKey, "frame"},   {&kTcpStreamKey, "TCP"},
                                     {&kUdpStreamKey, "UDP"}};
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
    const ZV_FIELD_KEY* const* keys = ProtocolKeys(protocol);
    for (size_t index = 0; keys != nullptr && index < kMaximumKeysPerProtocol && keys[index] != nullptr; ++index) {
      if (keys[index]->Key != nullptr) entries.push_back({keys[index], protocol->ProtocolName});
    }
  }
  return entries;
}

ZV_FIELD_NODE_KEY PsGetFieldNodeKey(const ZV_PACKET_FIELD_NODE* node) {
  ZV_FIELD_NODE_KEY key{};
  // Copied bytewise, so the Reserved bytes need no alignment for the key type.
  std::memcpy(&key, node->Reserved, sizeof key);
  return key;
}

std::string_view FieldKeyTypeName(DWORD type) {
  switch (type) {
    case ZV_FIELD_PROTOCOL: return "protocol";
    case ZV_FIELD_UNSIGNED: return "unsigned";
    case ZV_FIELD_IPV4: return "ipv4";
    case ZV_FIELD_HARDWARE: return "hardware";
    case ZV_FIELD_IPV6: return "ipv6";
    case ZV_FIELD_BYTES: return "bytes";
    case ZV_FIELD_TEXT: return "text";
    case ZV_FIELD_TIME: return "time";
    default: return "unknown";
  }
}

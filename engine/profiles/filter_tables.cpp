/*
 * Wraps the decoders' filter queries. FindFilterProtocol accepts only a registered protocol with a
 * query handler that answers the reserved query. The table getter asks for the size, then the
 * entries. The setters pass their input straight to QueryProtocol and return its status.
 */
#include "engine/profiles/filter_tables.h"

#include <algorithm>

#include "engine/dissection/protocol_query.h"
#include "engine/dissection/protocol_registry.h"

PROTOCOL_HANDLE FindFilterProtocol(const char* name) {
  PROTOCOL_HANDLE protocol = nullptr;
  if (PsFindProtocol(&protocol, name) != PS_SUCCESS || protocol->QueryHandler == nullptr) return nullptr;
  return QueryProtocol(protocol, PA_QUERY_RESERVED, nullptr, 0, nullptr, 0, nullptr) == PS_SUCCESS ? protocol : nullptr;
}

bool GetFilterTable(PROTOCOL_HANDLE protocol, std::vector<ZV_ETHERNET_FILTER>& entries) {
  entries.clear();
  DWORD size = 0;
  // This first call has no output buffer and only reports the size needed, in bytes.
  if (QueryProtocol(protocol, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, nullptr, 0, &size) != PS_SUCCESS) return false;
  // A size that is not a whole number of entries loses its remainder here, and a size below one
  // entry counts as an empty table.
  entries.resize(size / sizeof(ZV_ETHERNET_FILTER));
  if (entries.empty()) return true;
  DWORD room = static_cast<DWORD>(entries.size() * sizeof(ZV_ETHERNET_FILTER));
  DWORD used = 0;
  if (QueryProtocol(protocol, PA_QUERY_GET_FILTER_TABLE, nullptr, 0, entries.data(), room, &used) != PS_SUCCESS) {
    entries.clear();
    return false;
  }
  // The decoder may report fewer bytes than asked for, or more than the room. The list keeps only
  // whole entries that fit in the room.
  entries.resize(std::min<DWORD>(used, room) / sizeof(ZV_ETHERNET_FILTER));
  return true;
}

int SetFilterTable(PROTOCOL_HANDLE protocol, const std::vector<ZV_ETHERNET_FILTER>& entries) {
  static const ZV_ETHERNET_FILTER kNoEntry{};
  // An empty table still passes a non-null pointer, with length zero.
  const void* in = entries.empty() ? &kNoEntry : static_cast<const void*>(entries.data());
  DWORD inLength = static_cast<DWORD>(entries.size() * sizeof(ZV_ETHERNET_FILTER));
  return QueryProtocol(protocol, PA_QUERY_SET_FILTER_TABLE, in, inLength, nullptr, 0, nullptr);
}

bool GetFilterEnable(PROTOCOL_HANDLE protocol, DWORD* enabled) {
  DWORD value = 0;
  if (QueryProtocol(protocol, PA_QUERY_GET_FILTER_ENABLE, nullptr, 0, &value, sizeof value, nullptr) != PS_SUCCESS) {
    return false;
  }
  *enabled = value;
  return true;
}

int SetFilterEnable(PROTOCOL_HANDLE protocol, DWORD enabled) {
  return QueryProtocol(protocol, PA_QUERY_SET_FILTER_ENABLE, &enabled, sizeof enabled, nullptr, 0, nullptr);
}

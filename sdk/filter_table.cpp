/*
 * Keeps a per-protocol address filter table and its on/off switch, answers the query codes that
 * set and read them, and decides per packet whether the table discards the packet. Each set stores
 * the value, then forwards it to the capture driver with the request number given at construction
 * and ignores the driver's result. FilterPacket consults the table only while the switch is on.
 */
#include "sdk/filter_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sdk/decoder_host.h"

namespace zv::decoder {

namespace {

// Input lengths are divided by this size, so a trailing partial entry is dropped.
constexpr DWORD kEntrySize = sizeof(ZV_ETHERNET_FILTER);

bool StationMatches(const ZV_NETWORK_ADDRESS& station, const BYTE* address, DWORD addressLength) {
  if ((station.Flags & ZV_ADDRESS_ANY) != 0) return true;
  return std::memcmp(station.Address, address, addressLength) == 0;
}

bool EntryMatches(const ZV_ETHERNET_FILTER& entry, DWORD addressLength, const FilterAddresses& packet) {
  bool forward = StationMatches(entry.Station1, packet.source, addressLength) &&
                 StationMatches(entry.Station2, packet.destination, addressLength);
  bool backward = StationMatches(entry.Station2, packet.source, addressLength) &&
                  StationMatches(entry.Station1, packet.destination, addressLength);
  // Direction 0 accepts either orientation, 1 only Station1 as source, and 2 only Station2 as
  // source.
  bool addresses = entry.Direction == 0 ? forward || backward : entry.Direction == 1 ? forward : backward;
  return addresses && (entry.FilterType == 0 || entry.FilterType == packet.type);
}

}  // namespace

bool MatchFilterTable(const std::vector<ZV_ETHERNET_FILTER>& table, DWORD addressType, DWORD addressLength,
                      const FilterAddresses& packet) {
  for (const ZV_ETHERNET_FILTER& entry : table) {
    if (entry.Station1.AddressType != addressType) continue;
    if (entry.Direction < 0 || entry.Direction > 2) continue;
    bool discard = entry.Mode == 0;
    // A Mode 1 entry that the packet misses flips discard to true and ends the walk; a Mode 1
    // entry that matches lets the walk go on to the next entry.
    if (!EntryMatches(entry, addressLength, packet)) discard = !discard;
    if (discard) return true;
  }
  return false;
}

// Capping the length at the size of the Address array keeps the byte comparison inside each
// station.
FilterTable::FilterTable(DWORD addressType, DWORD addressLength, DWORD tableRequest, DWORD enableRequest)
    : addressType_(addressType),
      addressLength_(std::min<DWORD>(addressLength, sizeof(ZV_NETWORK_ADDRESS::Address))),
      tableRequest_(tableRequest),
      enableRequest_(enableRequest) {}

bool FilterTable::Answers(DWORD code) {
  return code >= PA_QUERY_RESERVED && code <= PA_QUERY_GET_FILTER_ENABLE;
}

int FilterTable::Answer(const Query& query) {
  switch (query.code) {
    case PA_QUERY_RESERVED: return PS_SUCCESS;
    case PA_QUERY_SET_FILTER_TABLE: return SetTable(query);
    case PA_QUERY_GET_FILTER_TABLE: return GetTable(query);
    case PA_QUERY_SET_FILTER_ENABLE: return SetEnable(query);
    case PA_QUERY_GET_FILTER_ENABLE: return GetEnable(query);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

int FilterTable::SetTable(const Query& query) {
  DWORD count = query.in == nullptr ? 0 : query.inLength / kEntrySize;
  // The table is cleared first, so a failed allocation leaves it empty rather than holding the old
  // entries.
  table_.clear();
  try {
    table_.resize(count);
  } catch (const std::bad_alloc&) {
    return PS_INSUFFICIENT_MEMORY;
  }
  if (count != 0) std::memcpy(table_.data(), query.in, count * kEntrySize);
  DWORD returned = 0;
  SendDeviceRequest(tableRequest_, table_.data(), count * kEntrySize, nullptr, 0, &returned);
  return PS_SUCCESS;
}

int FilterTable::GetTable(const Query& query) const {
  DWORD size = static_cast<DWORD>(table_.size()) * kEntrySize;
  // The size is reported before any check, so a caller that passes outLength 0 learns how much to
  // allocate.
  query.SetUsed(size);
  if (query.outLength == 0) return PS_SUCCESS;
  if (query.outLength < size) return PS_BUFFER_TOO_SMALL;
  if (query.out == nullptr) return PS_INVALID_PARAMETER;
  if (size != 0) std::memcpy(query.out, table_.data(), size);
  return PS_SUCCESS;
}

int FilterTable::SetEnable(const Query& query) {
  DWORD value = 0;
  if (query.in == nullptr || query.inLength < sizeof value) return PS_INVALID_PARAMETER;
  std::memcpy(&value, query.in, sizeof value);
  // The switch is stored as 0 or 1, while the driver gets the caller's value unchanged.
  enabled_ = value != 0 ? 1 : 0;
  DWORD returned = 0;
  SendDeviceRequest(enableRequest_, &value, sizeof value, nullptr, 0, &returned);
  return PS_SUCCESS;
}

int FilterTable::GetEnable(const Query& query) const {
  DWORD value = enabled_;
  if (query.out == nullptr || query.outLength < sizeof value) return PS_INVALID_PARAMETER;
  std::memcpy(query.out, &value, sizeof value);
  query.SetUsed(sizeof value);
  return PS_SUCCESS;
}

int FilterTable::FilterPacket(const Query& query, const FilterAddresses& packet) const {
  if (enabled_ != 0 && MatchFilterTable(table_, addressType_, addressLength_, packet)) return PS_PACKET_DROPPED;
  // When there is no child, a packet that passes answers PS_SUCCESS.
  return ForwardQuery(query, PS_SUCCESS);
}

}  // namespace zv::decoder

/*
 * Turns the type number of an address filter entry into column text. It asks a decoder's query
 * handler for a name and falls back to hex or decimal digits when the decoder gives none.
 * QueryName serves both lookups, and FilterTypeText picks the lookup for the family.
 */
#include "engine/filter_type_names.h"

#include <cstdio>

namespace {

// Asks a name query whose answer is a pointer to a zero-terminated text.
std::string QueryName(PROTOCOL_HANDLE protocol, DWORD code, const void* in, DWORD inLength) {
  if (protocol == nullptr || protocol->QueryHandler == nullptr) return {};
  const char* name = nullptr;
  DWORD used = 0;
  // The handler stores a pointer into name, so the output buffer is the pointer itself and sizeof
  // name is its size; any status but PS_SUCCESS gives empty text.
  if (protocol->QueryHandler(nullptr, code, in, inLength, &name, sizeof name, &used) != PS_SUCCESS) return {};
  return name == nullptr ? std::string() : std::string(name);
}

}  // namespace

std::string EthertypeName(PROTOCOL_HANDLE ethernet, WORD ethertype) {
  // The decoder gets the type as it stands in a frame, high byte first: 0x0800 becomes {0x08,
  // 0x00}.
  const BYTE networkOrder[2] = {static_cast<BYTE>(ethertype >> 8), static_cast<BYTE>(ethertype & 0xFF)};
  std::string name = QueryName(ethernet, PA_QUERY_ETHERTYPE_NAME, networkOrder, sizeof networkOrder);
  // The Ethernet decoder answers a type missing from its table with this word.
  return name == kUnknownEthertypeName ? std::string() : name;
}

std::string IpProtocolName(PROTOCOL_HANDLE ip, BYTE number) {
  return QueryName(ip, PA_QUERY_IP_PROTOCOL_NAME, &number, sizeof number);
}

std::string FilterTypeText(int family, PROTOCOL_HANDLE protocol, WORD filterType) {
  char text[16];
  if (filterType == 0) {
    std::snprintf(text, sizeof text, "Any(%d)", 0);
  } else if (family == ZV_FILTER_FAMILY_ETHERNET) {
    std::string name = EthertypeName(protocol, filterType);
    if (!name.empty()) return name;
    std::snprintf(text, sizeof text, "0x%04X", filterType);
  } else {
    // Only numbers that fit a byte are asked about; 0x1234 skips the query and shows as "4660". A
    // number 6 that the decoder names N shows as "N(6)".
    std::string name = filterType <= 0xFF ? IpProtocolName(protocol, static_cast<BYTE>(filterType)) : "";
    std::string number = std::to_string(filterType);
    return name.empty() ? number : name + "(" + number + ")";
  }
  return text;
}

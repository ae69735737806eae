// The address filter table of the Ethernet and IP protocols: the table and its switch,
// set and read through query codes 132 to 136 and passed on to the capture driver, and
// the match that decides whether a packet is discarded (code 3).
#pragma once

#include <vector>

#include "sdk/query.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

// The packet's addresses as the filter compares them: `addressLength` bytes each, and its
// type (Ethernet: the type/length field in host order; IP: the protocol byte).
struct FilterAddresses {
  const BYTE* source;
  const BYTE* destination;
  WORD type;
};

// Walks the table in order and answers true (discard) at the first entry that discards:
// entries whose Station1 type is not `addressType` are skipped; an entry matches by its
// Direction (0 either way, 1 Station1 -> Station2, 2 Station2 -> Station1, other values
// skip the entry) where a station matches an address when its flags have the "any" bit
// (4) or its first `addressLength` address bytes are the packet's, and, with a non-zero
// FilterType, when the type agrees. Mode 0 discards what matches; any other Mode discards
// what does not match.
bool MatchFilterTable(const std::vector<ZV_ETHERNET_FILTER>& table, DWORD addressType, DWORD addressLength,
                      const FilterAddresses& packet);

class FilterTable {
 public:
  // addressType ZV_ADDRESS_MAC (6 bytes) or ZV_ADDRESS_IP (4 bytes); the two driver
  // requests that receive the table and the switch.
  FilterTable(DWORD addressType, DWORD addressLength, DWORD tableRequest, DWORD enableRequest);

  // True for the codes Answer handles: 132 (answers PS_SUCCESS) and 133 to 136.
  static bool Answers(DWORD code);
  int Answer(const Query& query);

  // Code 3: PS_PACKET_DROPPED when the switch is on and the table discards the packet;
  // otherwise the query goes to the child, PS_SUCCESS without one.
  int FilterPacket(const Query& query, const FilterAddresses& packet) const;

  bool Enabled() const { return enabled_ != 0; }

 private:
  int SetTable(const Query& query);
  int GetTable(const Query& query) const;
  int SetEnable(const Query& query);
  int GetEnable(const Query& query) const;

  DWORD addressType_;
  DWORD addressLength_;
  DWORD tableRequest_;
  DWORD enableRequest_;
  std::vector<ZV_ETHERNET_FILTER> table_;
  BYTE enabled_ = 0;
};

}  // namespace zv::decoder

// The protocols an Ethernet type hands frames to (IEEE 802.3 clause 3.2.6 Length/Type;
// values from the IEEE EtherType registry), shared by every layer that ends in a type
// field: Ethernet II, SNAP and 802.1Q tags. Each library that dispatches by type binds its
// own copy of the handles once, at bind time.
#pragma once

#include "sdk/zvsdk.h"

namespace zv::decoder {

// Type/length values up to this one are 802.3 lengths, not types.
constexpr WORD kLargest8023Length = 1518;

class EthertypeDispatch {
 public:
  // Looks up every protocol of the dispatch table by name (an absent one stays empty).
  void Bind();
  // The protocol for a type (IP, ARP, RARP, IPX, the PPPoE stages, LCP, PAP, IPCP, VLAN
  // tags, IPv6); empty for other types and for protocols no library registered.
  PROTOCOL_HANDLE Protocol(WORD ethertype) const;

 private:
  static constexpr int kEntries = 12;
  PROTOCOL_HANDLE handles_[kEntries] = {};
};

}  // namespace zv::decoder

// The names of Ethernet types as the Ethernet decoder gives them (its
// PA_QUERY_ETHERTYPE_NAME), for the layers of other libraries that show a type field:
// VLAN tags, ARP's protocol type, Linux cooked capture's protocol type.
#pragma once

#include "sdk/zvsdk.h"

namespace zv::decoder {

class EthertypeNames {
 public:
  // Finds the Ethernet decoder (at bind time); without it every type is "Unknown".
  void Bind();
  // The name the Ethernet decoder gives a type, "Unknown" when it has none.
  const char* Name(WORD ethertype) const;

 private:
  PROTOCOL_HANDLE ethernet_ = nullptr;
};

}  // namespace zv::decoder

// The type tables of the "ETHERNET" and "IP" decoders as the address filter dialogs offer
// them: EtherTypes and IP protocol numbers with their names.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

struct TypeTableEntry {
  WORD type;  // EtherType in host order, or IP protocol number
  std::string name;
};

// The Ethernet decoder's EtherTypes in table order; false (entries emptied) when the
// decoder is missing or gives no table.
bool GetEthertypeTable(std::vector<TypeTableEntry>& entries);
// The Ethernet decoder's name for an EtherType given in host order; false when it has none.
bool GetEthertypeName(WORD type, std::string& name);

// The IP decoder's single protocol numbers (its ranges left out) with their keywords;
// false (entries emptied) when the decoder is missing or gives no table.
bool GetIpProtocolTable(std::vector<TypeTableEntry>& entries);
// The IP decoder's keyword for a protocol number; false when it has none.
bool GetIpProtocolName(BYTE number, std::string& name);

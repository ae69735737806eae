// Names of the type numbers an address filter entry carries: EtherTypes named by the
// "ETHERNET" decoder, IP protocol numbers named by the "IP" decoder.
#pragma once

#include <string>

#include "sdk/zvsdk.h"

// Address filter families, in the order the options window lists them.
enum : int {
  ZV_FILTER_FAMILY_NONE = -1,
  ZV_FILTER_FAMILY_ETHERNET = 0,
  ZV_FILTER_FAMILY_IP = 1,
};

// The Ethernet decoder's answer for a type its table does not name.
constexpr const char* kUnknownEthertypeName = "Unknown";

// The decoder's name for an EtherType (host order); empty when it gives none or answers
// kUnknownEthertypeName.
std::string EthertypeName(PROTOCOL_HANDLE ethernet, WORD ethertype);
// The decoder's keyword for an IP protocol number; empty when it gives none.
std::string IpProtocolName(PROTOCOL_HANDLE ip, BYTE number);

// The type column of an entry: "Any(0)" for type 0; Ethernet: the EtherType's name, or
// "0x%04X"; IP: "%s(%d)" with the protocol's name, or "%d".
std::string FilterTypeText(int family, PROTOCOL_HANDLE protocol, WORD filterType);

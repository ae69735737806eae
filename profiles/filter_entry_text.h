// Texts of an address filter entry as the options window lists it.
#pragma once

#include <QString>

#include "sdk/zvsdk.h"

// Address filter families, in the order the options window lists them.
enum : int {
  ZV_FILTER_FAMILY_ETHERNET = 0,
  ZV_FILTER_FAMILY_IP = 1,
};

// The Ethernet decoder's answer for a type its table does not name.
constexpr const char* kUnknownEthertypeName = "Unknown";

// "Include" for Mode 0, else "Exclude".
QString FilterModeText(BYTE mode);
// The type column: "Any(0)" for type 0; Ethernet: the decoder's name for the EtherType,
// or "0x%04X" when it gives none (its "Unknown" counts as none); IP: "%s(%d)" with the
// decoder's name for the protocol number, or "%d".
QString FilterTypeText(int family, WORD filterType);

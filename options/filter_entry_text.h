// Texts of an address filter entry, as the options window lists it and as its entry
// dialog shows it.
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

// Where a type text is shown: the entry list names an EtherType alone, the entry dialog
// adds its number.
enum class FilterTypeView { EntryList, EntryDialog };

// "Include" for Mode 0, else "Exclude".
QString FilterModeText(BYTE mode);
// The type of an entry: "Any(0)" for type 0; Ethernet: the decoder's name for the
// EtherType (alone in the entry list, "%s(0x%04X)" in the entry dialog), or "0x%04X" when
// it gives none (its "Unknown" counts as none); IP: "%s(%d)" with the decoder's name for
// the protocol number, or "%d".
QString FilterTypeText(int family, WORD filterType, FilterTypeView view);

/*
 * Builds the station text and the include or exclude text of an address filter entry.
 */
#include "profiles/filter_entry_text.h"

#include <cstring>

#include "engine/address_book.h"

std::string FilterStationText(const ZV_NETWORK_ADDRESS& station) {
  std::string name(station.Name, strnlen(station.Name, sizeof station.Name));
  return name + "(" + FormatAddress(station) + ")";
}

QString FilterModeText(BYTE mode) { return mode == 0 ? "Include" : "Exclude"; }

/*
 * Builds the mode and type texts of an address filter entry. Type names come from the decoders'
 * tables, and when no usable name is found the bare number is shown instead.
 */
#include "options/filter_entry_text.h"

#include <string>

#include "engine/dissection/type_tables.h"

QString FilterModeText(BYTE mode) { return mode == 0 ? "Include" : "Exclude"; }

QString FilterTypeText(int family, WORD filterType, FilterTypeView view) {
  if (filterType == 0) return QString::asprintf("Any(%d)", 0);
  std::string name;
  if (family == ZV_FILTER_FAMILY_ETHERNET) {
    if (!GetEthertypeName(filterType, name) || name == kUnknownEthertypeName) {
      return QString::asprintf("0x%04X", filterType);
    }
    if (view == FilterTypeView::EntryList) return QString::fromStdString(name);
    return QString::asprintf("%s(0x%04X)", name.c_str(), filterType);
  }
  // An IP protocol number fits in one byte, so a larger type skips the lookup and shows as a plain
  // number; e.g. 300 in the IP family gives "300".
  if (filterType > 0xFF || !GetIpProtocolName(static_cast<BYTE>(filterType), name)) {
    return QString::number(filterType);
  }
  return QString::fromStdString(name) + QString::asprintf("(%d)", filterType);
}

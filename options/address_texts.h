// How address book entries read in the address dialogs.
#pragma once

#include <QString>
#include <string_view>

#include "sdk/text_copy.h"
#include "sdk/zvsdk.h"

// The text of a fixed field of an entry (which may come from a file without its NUL).
template <size_t N>
QString FieldText(const char (&field)[N]) {
  std::string_view text = BoundedText(field);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Ethernet" for a hardware address, "IP" for an IP address, else empty.
QString AddressTypeText(DWORD addressType);
// The address as the address book shows it (FormatAddress).
QString AddressText(const ZV_NETWORK_ADDRESS& entry);
// A picked station: "%s(%s)" with the name and the address.
QString StationText(const ZV_NETWORK_ADDRESS& entry);

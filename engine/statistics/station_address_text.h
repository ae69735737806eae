// The address texts of the statistics pages: an address with its address book alias,
// and the plain texts.
#pragma once

#include <optional>
#include <string>

#include "engine/statistics/station_statistics.h"

struct STATION_ADDRESS_TEXT {
  std::string Text;                  // "(alias)address" when an alias was found
  std::optional<std::string> Alias;  // the alias alone
};

// "*BROADCAST" for FF:FF:FF:FF:FF:FF (itself the alias); "(%s)%02X:%02X:..." with the
// name of the first address book entry of that address that is not an "any" entry;
// else the plain text.
STATION_ADDRESS_TEXT HardwareAddressWithAlias(const HardwareAddress& address);
// "(%s)%d.%d.%d.%d" with the address book name, else the plain text.
STATION_ADDRESS_TEXT IpAddressWithAlias(Ipv4Address address);

std::string PlainHardwareAddressText(const HardwareAddress& address);  // "%02X:%02X:%02X:%02X:%02X:%02X"
std::string PlainIpAddressText(Ipv4Address address);                   // "%d.%d.%d.%d", first octet first

/*
 * Builds the statistics address texts by formatting the address and prefixing the address book
 * name when one is found.
 */
#include "engine/statistics/station_address_text.h"

#include <algorithm>
#include <cstring>

#include "engine/addressbook/address_book.h"

namespace {

// The DWORD's bytes in memory order; since the value holds network order, the first byte is the
// first octet.
const BYTE* BytesOf(const Ipv4Address& address) { return reinterpret_cast<const BYTE*>(&address); }

STATION_ADDRESS_TEXT WithBookName(DWORD addressType, const BYTE* address, std::string plain) {
  const char* name = FindAddressName(addressType, address);
  if (name == nullptr) return {std::move(plain), std::nullopt};
  std::string alias(name, strnlen(name, sizeof ZV_NETWORK_ADDRESS::Name));
  return {"(" + alias + ")" + plain, alias};
}

}  // namespace

std::string PlainHardwareAddressText(const HardwareAddress& address) { return FormatHardwareAddress(address.data()); }

std::string PlainIpAddressText(Ipv4Address address) { return FormatIpAddress(BytesOf(address)); }

STATION_ADDRESS_TEXT HardwareAddressWithAlias(const HardwareAddress& address) {
  if (std::all_of(address.begin(), address.end(), [](BYTE byte) { return byte == 0xFF; })) {
    return {"*BROADCAST", std::string("*BROADCAST")};
  }
  return WithBookName(ZV_ADDRESS_MAC, address.data(), PlainHardwareAddressText(address));
}

STATION_ADDRESS_TEXT IpAddressWithAlias(Ipv4Address address) {
  return WithBookName(ZV_ADDRESS_IP, BytesOf(address), PlainIpAddressText(address));
}

// What the MAC and IP statistics pages differ in: control names, captions, address texts
// and sort keys.
#pragma once

#include <QVariant>
#include <string>
#include <vector>

#include "engine/statistics/station_address_text.h"
#include "engine/statistics/statistics_columns.h"
#include "engine/statistics/statistics_sort.h"

// Only the two specializations below exist, so using any other address type fails to compile.
template <typename StationAddress>
struct StationPageTraits;

template <>
struct StationPageTraits<HardwareAddress> {
  // Every control name of the page starts with this prefix, e.g. "Mac" + "Chart" gives "MacChart".
  static constexpr const char* kPrefix = "Mac";
  // The caption array is copied into a vector because TStatisticsList takes captions as a vector.
  static std::vector<const char*> Captions() {
    return {std::begin(kMacStationCaptions), std::end(kMacStationCaptions)};
  }
  static STATION_ADDRESS_TEXT WithAlias(const HardwareAddress& address) { return HardwareAddressWithAlias(address); }
  static std::string Plain(const HardwareAddress& address) { return PlainHardwareAddressText(address); }
  // The MAC traffic list names its stations with their aliases.
  static std::string TrafficText(const HardwareAddress& address) { return HardwareAddressWithAlias(address).Text; }
  // The numeric key, wrapped as qlonglong, lets TStatisticsListItem sort addresses by number
  // instead of by text.
  static QVariant SortKey(const HardwareAddress& address) {
    return QVariant::fromValue<qlonglong>(HardwareAddressSortKey(address));
  }
};

template <>
struct StationPageTraits<Ipv4Address> {
  static constexpr const char* kPrefix = "IP";
  static std::vector<const char*> Captions() { return {std::begin(kIpStationCaptions), std::end(kIpStationCaptions)}; }
  // IPv4 addresses are passed by value here, while hardware addresses are passed by reference.
  static STATION_ADDRESS_TEXT WithAlias(Ipv4Address address) { return IpAddressWithAlias(address); }
  static std::string Plain(Ipv4Address address) { return PlainIpAddressText(address); }
  // The IP traffic list shows plain addresses.
  static std::string TrafficText(Ipv4Address address) { return PlainIpAddressText(address); }
  static QVariant SortKey(Ipv4Address address) { return QVariant::fromValue<qlonglong>(IpAddressSortKey(address)); }
};

// Joins a page prefix and a control suffix into an object name.
inline QString ControlName(const char* prefix, const char* name) { return QString(prefix) + name; }

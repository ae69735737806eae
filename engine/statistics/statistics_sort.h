// Sort keys of the statistics lists' address columns: hardware addresses by their last
// two bytes as a little-endian signed 16-bit number, then their first four as a
// little-endian 32-bit number; IPv4 addresses by numeric value. Count and byte columns
// sort by their values, protocol names as text.
#pragma once

#include <cstdint>

#include "engine/statistics/station_statistics.h"

int64_t HardwareAddressSortKey(const HardwareAddress& address);
DWORD IpAddressSortKey(Ipv4Address address);  // the host-order value: 9.0.0.1 < 10.0.0.1

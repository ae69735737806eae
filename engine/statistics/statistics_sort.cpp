/*
 * Turns addresses into numeric sort keys for the statistics lists.
 */
#include "engine/statistics/statistics_sort.h"

#include <arpa/inet.h>

int64_t HardwareAddressSortKey(const HardwareAddress& address) {
  const auto high = static_cast<int16_t>(static_cast<uint16_t>(address[4] | address[5] << 8));
  const uint32_t low = static_cast<uint32_t>(address[0]) | static_cast<uint32_t>(address[1]) << 8 |
                       static_cast<uint32_t>(address[2]) << 16 | static_cast<uint32_t>(address[3]) << 24;
  // For example, last bytes FF:FF give high -1, a negative key that sorts before any address
  // ending 00:00.
  return static_cast<int64_t>(high) * (int64_t{1} << 32) + low;
}

DWORD IpAddressSortKey(Ipv4Address address) { return ntohl(address); }

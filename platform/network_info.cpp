/*
 * Reads the host name and the non-loopback IPv4 addresses from the C library, and gives empty
 * results instead of errors when a call fails.
 */
#include "platform/network_info.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace zv::platform {

std::string ComputerName() {
  char name[256];
  if (gethostname(name, sizeof(name)) != 0) return {};
  // A host name that is too long can be left without a NUL, so the last byte is set to one.
  name[sizeof(name) - 1] = '\0';
  return name;
}

std::vector<uint32_t> LocalIPv4Addresses() {
  std::vector<uint32_t> addresses;
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // Entries with no address, or with another family such as IPv6, are skipped.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* address = reinterpret_cast<const struct sockaddr_in*>(entry->ifa_addr);
    addresses.push_back(address->sin_addr.s_addr);
  }
  freeifaddrs(list);
  return addresses;
}

}  // namespace zv::platform

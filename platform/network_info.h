// This machine's name and addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::platform {

// gethostname(); empty on failure.
std::string ComputerName();
// IPv4 addresses of the interfaces (getifaddrs order, loopback excluded, duplicates kept),
// each in network byte order.
std::vector<uint32_t> LocalIPv4Addresses();

}  // namespace zv::platform

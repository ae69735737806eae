// Facts about this network namespace's interfaces, asked of the kernel without any
// capture right: kind of link, hardware addresses, kernel driver.
#pragma once

#include <optional>
#include <string>

#include "platform/driver/driver_backend.h"

namespace zv::driver {

struct InterfaceFacts {
  int index = 0;
  bool ethernetFrames = false;  // the link delivers Ethernet frames (Ethernet or loopback)
  bool loopback = false;
  HardwareAddress currentAddress{};
  std::string kernelDriver;  // e.g. "veth", "e1000e"; empty when the kernel names none
};

// Nullopt when the namespace has no interface of that name.
std::optional<InterfaceFacts> ReadInterfaceFacts(const std::string& name);

// The burnt-in address; nullopt when the kernel reports none (or only zeros).
std::optional<HardwareAddress> ReadPermanentAddress(const std::string& name);

// "eth0 (e1000e)", "lo (loopback)".
std::string DescribeInterface(const std::string& name, const InterfaceFacts& facts);
// The kernel driver, or the kind of link when the kernel names no driver.
std::string InterfaceDriverName(const InterfaceFacts& facts);

// True when the process may open packet sockets (root or CAP_NET_RAW).
bool HasCaptureCapability();

}  // namespace zv::driver

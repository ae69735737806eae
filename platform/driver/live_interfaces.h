// Facts about this network namespace's interfaces, asked of the kernel without any
// capture right: kind of link, hardware addresses, kernel driver.
#pragma once

#include <optional>
#include <string>

#include "platform/driver/driver_backend.h"
#include "platform/driver/link_type_medium.h"

namespace zv::driver {

// The pseudo-device that captures on every interface of the namespace.
constexpr const char* kAnyDevice = "any";

struct InterfaceFacts {
  int index = 0;  // 0 for the any device
  // The link type (LINKTYPE_ value) of the frames captured on it: Ethernet for Ethernet and
  // loopback links, raw IP for tun devices, radiotap for Wi-Fi in monitor mode, Linux
  // cooked v2 for the any device; empty for a kind of link that is not captured.
  std::optional<DWORD> linkType;
  bool loopback = false;
  HardwareAddress currentAddress{};
  std::string kernelDriver;  // e.g. "veth", "e1000e"; empty when the kernel names none
};

// Nullopt when the namespace has no interface of that name (the any device included).
std::optional<InterfaceFacts> ReadInterfaceFacts(const std::string& name);
// As ReadInterfaceFacts, and the any device's facts for its name.
std::optional<InterfaceFacts> ReadCaptureFacts(const std::string& name);

// The burnt-in address; nullopt when the kernel reports none (or only zeros).
std::optional<HardwareAddress> ReadPermanentAddress(const std::string& name);

// "eth0 (e1000e)", "lo (loopback)"; other links name their link type: "tun0 (tun, link
// type RAW)".
std::string DescribeInterface(const std::string& name, const InterfaceFacts& facts);
// libpcap's description of a device, with the link type for links other than Ethernet:
// "Pseudo-device that captures on all interfaces (link type LINUX_SLL2)".
std::string DescribeLibpcapDevice(const std::string& description, const InterfaceFacts& facts);
// The kernel driver, or the kind of link when the kernel names no driver.
std::string InterfaceDriverName(const InterfaceFacts& facts);

// True when the process may open packet sockets (root or CAP_NET_RAW).
bool HasCaptureCapability();

}  // namespace zv::driver

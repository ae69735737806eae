/*
 * Asks the kernel about one network interface through ioctls on a throwaway IPv4 datagram socket,
 * without any capture right: its index, its hardware address, the link type its captured frames
 * would carry, whether it is loopback, and its kernel driver. When ethtool names no driver, the
 * basename of the sysfs driver link is used instead. ReadCaptureFacts adds the any pseudo-device,
 * which has no index and is captured as Linux cooked v2. The describe helpers build display text
 * from these facts, and HasCaptureCapability tests for CAP_NET_RAW in the effective set.
 */
#include "platform/driver/live_interfaces.h"

#include <linux/capability.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>

namespace zv::driver {

namespace {

// A datagram socket for interface ioctls, closed on scope exit.
class IoctlSocket {
 public:
  // SOCK_CLOEXEC keeps the descriptor out of programs started by exec; a failed socket call leaves
  // fd_ negative, which Ask checks before every request.
  IoctlSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~IoctlSocket() {
    if (fd_ >= 0) close(fd_);
  }
  IoctlSocket(const IoctlSocket&) = delete;
  IoctlSocket& operator=(const IoctlSocket&) = delete;

  // ioctl on the named interface; false when the socket or the request failed.
  bool Ask(unsigned long request, const std::string& name, ifreq* request_data) const {
    // A name of IFNAMSIZ bytes or more is refused, not cut, so it can never match a shorter
    // interface; copying at most IFNAMSIZ-1 bytes keeps the terminating zero of the caller's
    // zeroed ifreq.
    if (fd_ < 0 || name.empty() || name.size() >= IFNAMSIZ) return false;
    std::strncpy(request_data->ifr_name, name.c_str(), IFNAMSIZ - 1);
    return ioctl(fd_, request, request_data) == 0;
  }

 private:
  int fd_;
};

std::string KernelDriverOf(const IoctlSocket& socket, const std::string& name) {
  ethtool_drvinfo info{};
  info.cmd = ETHTOOL_GDRVINFO;
  ifreq request{};
  request.ifr_data = reinterpret_cast<char*>(&info);
  // The driver field need not be zero-terminated when full, so strnlen bounds it. Otherwise the
  // driver is the last part of the sysfs link, so a target ending in drivers/e1000e gives
  // "e1000e"; with no link the result is empty.
  if (socket.Ask(SIOCETHTOOL, name, &request)) return std::string(info.driver, strnlen(info.driver, sizeof info.driver));
  std::error_code error;
  auto link = std::filesystem::read_symlink("/sys/class/net/" + name + "/device/driver", error);
  return error ? std::string() : link.filename().string();
}

// Loopback frames are captured with an Ethernet header, so they share its link type; any other
// hardware type gives nullopt, meaning the link is not captured.
std::optional<DWORD> CapturedLinkType(sa_family_t hardwareType) {
  switch (hardwareType) {
    case ARPHRD_ETHER:
    case ARPHRD_LOOPBACK: return kLinkTypeEthernet;
    case ARPHRD_NONE: return kLinkTypeRaw;  // tun devices: IP packets without a link header
    case ARPHRD_IEEE80211_RADIOTAP: return kLinkTypeRadiotap;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<InterfaceFacts> ReadCaptureFacts(const std::string& name) {
  // Only the any device is built here; every other name, including an unknown one, goes through
  // ReadInterfaceFacts. The any device keeps index 0 and an all-zero address.
  if (name != kAnyDevice) return ReadInterfaceFacts(name);
  InterfaceFacts facts;
  facts.linkType = kLinkTypeLinuxCooked2;
  facts.kernelDriver = kAnyDevice;
  return facts;
}

std::optional<InterfaceFacts> ReadInterfaceFacts(const std::string& name) {
  IoctlSocket socket;
  ifreq request{};
  // The index request doubles as the existence test: an unknown name or a failed socket gives
  // nullopt. The later requests are best effort; a failure leaves linkType empty, the address zero
  // and loopback false.
  if (!socket.Ask(SIOCGIFINDEX, name, &request)) return std::nullopt;
  InterfaceFacts facts;
  facts.index = request.ifr_ifindex;
  // The ifreq is reset before each request so that no field from one answer is read back as part
  // of the next.
  request = ifreq{};
  if (socket.Ask(SIOCGIFHWADDR, name, &request)) {
    facts.linkType = CapturedLinkType(request.ifr_hwaddr.sa_family);
    std::memcpy(facts.currentAddress.data(), request.ifr_hwaddr.sa_data, facts.currentAddress.size());
  }
  request = ifreq{};
  facts.loopback = socket.Ask(SIOCGIFFLAGS, name, &request) && (request.ifr_flags & IFF_LOOPBACK) != 0;
  facts.kernelDriver = KernelDriverOf(socket, name);
  return facts;
}

std::optional<HardwareAddress> ReadPermanentAddress(const std::string& name) {
  // struct ethtool_perm_addr with room for its address bytes
  struct PermanentAddressQuery {
    uint32_t cmd;
    uint32_t size;
    uint8_t data[MAX_ADDR_LEN];
  } query{};
  static_assert(offsetof(PermanentAddressQuery, data) == sizeof(ethtool_perm_addr));
  query.cmd = ETHTOOL_GPERMADDR;
  query.size = MAX_ADDR_LEN;
  ifreq request{};
  request.ifr_data = reinterpret_cast<char*>(&query);
  IoctlSocket socket;
  // An address shorter than kHardwareAddressLength is rejected; only the first address.size()
  // bytes of a longer one are kept.
  if (!socket.Ask(SIOCETHTOOL, name, &request) || query.size < kHardwareAddressLength) return std::nullopt;
  HardwareAddress address{};
  std::memcpy(address.data(), query.data, address.size());
  // A device without a burnt-in address reports zeros, so all zeros count as none.
  bool allZero = std::all_of(address.begin(), address.end(), [](uint8_t byte) { return byte == 0; });
  if (allZero) return std::nullopt;
  return address;
}

std::string InterfaceDriverName(const InterfaceFacts& facts) {
  if (!facts.kernelDriver.empty()) return facts.kernelDriver;
  return facts.loopback ? "loopback" : "ethernet";
}

namespace {

// ", link type NAME" for links other than Ethernet.
std::string LinkTypeNote(const InterfaceFacts& facts) {
  // Gives nothing for Ethernet or an unknown link type, so those descriptions stay short.
  if (!facts.linkType || *facts.linkType == kLinkTypeEthernet) return "";
  return "link type " + LinkTypeName(*facts.linkType);
}

}  // namespace

std::string DescribeInterface(const std::string& name, const InterfaceFacts& facts) {
  const std::string note = LinkTypeNote(facts);
  return name + " (" + InterfaceDriverName(facts) + (note.empty() ? "" : ", " + note) + ")";
}

std::string DescribeLibpcapDevice(const std::string& description, const InterfaceFacts& facts) {
  const std::string note = LinkTypeNote(facts);
  return note.empty() ? description : description + " (" + note + ")";
}

bool HasCaptureCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // If capget fails, an effective uid of 0 stands in for the right. Capability bits come in 32-bit
  // words: CAP_NET_RAW, number 13, is bit 13 of word 0.
  if (syscall(SYS_capget, &header, data) != 0) return geteuid() == 0;
  return (data[CAP_NET_RAW / 32].effective & (1u << (CAP_NET_RAW % 32))) != 0;
}

}  // namespace zv::driver

// The machine's IPv4 sockets as the kernel reports them: TCP and UDP through the socket
// diagnostics netlink interface (with IPv6 sockets whose addresses are IPv4-mapped or
// unspecified, shown as IPv4), raw endpoints from /proc/net/raw; and closing one TCP
// socket with SOCK_DESTROY.
#pragma once

#include <linux/inet_diag.h>

#include <cstdint>
#include <vector>

namespace zv::driver {

struct LiveSocket {
  uint8_t family = 0;    // AF_INET or AF_INET6 (as the kernel knows it; addresses below are IPv4)
  uint8_t protocol = 0;  // IPPROTO_TCP, IPPROTO_UDP, or IPPROTO_RAW for /proc/net/raw
  uint8_t state = 0;     // the kernel's TCP state (TCP_ESTABLISHED ...)
  inet_diag_sockid id{};  // as the kernel gave it, for SOCK_DESTROY
  uint32_t localAddress = 0;  // network order
  uint32_t remoteAddress = 0;
  uint16_t localPort = 0;     // network order
  uint16_t remotePort = 0;
  uint32_t inode = 0;
  uint64_t cookie = 0;
  uint64_t bytesSent = 0;
  uint64_t bytesReceived = 0;
};

// Every TCP, UDP and raw IPv4 socket of this network namespace. Empty when the kernel
// refuses the netlink dump (raw endpoints may still be listed).
std::vector<LiveSocket> ReadLiveSockets();

// Resets a TCP socket (the peer sees a reset). False when the kernel refuses (no
// CAP_NET_ADMIN, or a kernel without socket destruction) or the socket is gone.
bool DestroyLiveSocket(const LiveSocket& socket);

}  // namespace zv::driver

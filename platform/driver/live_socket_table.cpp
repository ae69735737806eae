/*
 * Lists the machine's sockets as IPv4: TCP and UDP come from NETLINK_SOCK_DIAG dumps for both
 * address families, keeping IPv6 sockets only when both ends are IPv4-mapped or unspecified, and
 * raw sockets come from parsing the thread's /proc net/raw file. For TCP sockets the dump also
 * asks for tcp_info, which gives their byte counts. Each dump sends one inet_diag_req_v2 on a
 * fresh netlink socket and reads answers until NLMSG_DONE or an error. DestroyLiveSocket sends the
 * same request as SOCK_DESTROY with the socket's reported id and asks for an acknowledgement.
 */
#include "platform/driver/live_socket_table.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace zv::driver {

namespace {

// A mask where bit n selects TCP state n: all ones lists sockets in every state, listening and
// time-wait included.
constexpr uint32_t kAllStates = 0xFFFFFFFF;

// A netlink socket for socket diagnostics, closed on destruction.
class DiagSocket {
 public:
  DiagSocket() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {}
  ~DiagSocket() {
    if (fd_ >= 0) close(fd_);
  }
  DiagSocket(const DiagSocket&) = delete;
  DiagSocket& operator=(const DiagSocket&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

struct DiagRequest {
  nlmsghdr header;
  inet_diag_req_v2 body;
};

bool Send(int fd, uint16_t type, uint16_t flags, const inet_diag_req_v2& body) {
  DiagRequest request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = type;
  request.header.nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | flags);
  request.body = body;
  // A zeroed sockaddr_nl, with nl_pid 0, addresses the kernel.
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  return sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
         static_cast<ssize_t>(sizeof request);
}

// IPv4 of an address as the kernel reports it: IPv4 itself, or an IPv6 address that is
// IPv4-mapped (::ffff:a.b.c.d) or unspecified (::, as 0). Nothing for any other IPv6 address.
std::optional<uint32_t> Ipv4Of(uint8_t family, const uint32_t address[4]) {
  if (family == AF_INET) return address[0];
  if (address[0] != 0 || address[1] != 0) return std::nullopt;
  if (address[2] == 0 && address[3] == 0) return 0u;
  if (address[2] == htonl(0xFFFF)) return address[3];
  return std::nullopt;
}

void ReadByteCounts(const inet_diag_msg& message, size_t length, LiveSocket* socket) {
  // The attributes start right after the aligned inet_diag_msg; length is the payload that follows
  // the netlink header.
  size_t used = NLMSG_ALIGN(sizeof message);
  const auto* attribute = reinterpret_cast<const rtattr*>(reinterpret_cast<const uint8_t*>(&message) + used);
  int left = static_cast<int>(length - used);
  for (; RTA_OK(attribute, left); attribute = RTA_NEXT(attribute, left)) {
    if (attribute->rta_type != INET_DIAG_INFO) continue;
    tcp_info info{};
    size_t size = RTA_PAYLOAD(attribute) < sizeof info ? RTA_PAYLOAD(attribute) : sizeof info;
    std::memcpy(&info, RTA_DATA(attribute), size);
    // A tcp_info too short to reach tcpi_bytes_received leaves both counts at their defaults. Sent
    // bytes are the acknowledged ones.
    if (size >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
      socket->bytesSent = info.tcpi_bytes_acked;
      socket->bytesReceived = info.tcpi_bytes_received;
    }
  }
}

std::optional<LiveSocket> SocketOf(const inet_diag_msg& message, size_t length, uint8_t protocol) {
  std::optional<uint32_t> local = Ipv4Of(message.idiag_family, message.id.idiag_src);
  std::optional<uint32_t> remote = Ipv4Of(message.idiag_family, message.id.idiag_dst);
  if (!local || !remote) return std::nullopt;
  LiveSocket socket;
  socket.family = message.idiag_family;
  socket.protocol = protocol;
  socket.state = message.idiag_state;
  socket.id = message.id;
  socket.localAddress = *local;
  socket.remoteAddress = *remote;
  socket.localPort = message.id.idiag_sport;
  socket.remotePort = message.id.idiag_dport;
  socket.inode = message.idiag_inode;
  // The cookie arrives as two 32-bit words, low word first.
  socket.cookie = static_cast<uint64_t>(message.id.idiag_cookie[1]) << 32 | message.id.idiag_cookie[0];
  if (protocol == IPPROTO_TCP) ReadByteCounts(message, length, &socket);
  return socket;
}

// NLMSG_OK without the mixed-sign comparison some compilers warn about.
bool MessageFits(const nlmsghdr* header, int left) {
  return left >= static_cast<int>(sizeof(nlmsghdr)) && header->nlmsg_len >= sizeof(nlmsghdr) &&
         header->nlmsg_len <= static_cast<unsigned>(left);
}

// Reads the answers to one request until its end; false on an error answer.
bool ReadAnswers(int fd, uint8_t protocol, std::vector<LiveSocket>* sockets) {
  // The buffer is reused across calls, one per thread, so concurrent reads on different threads
  // never share it.
  static thread_local std::vector<uint8_t> buffer(64 * 1024);
  for (;;) {
    ssize_t got = recv(fd, buffer.data(), buffer.size(), 0);
    // A signal retries the receive; any other failure, or a closed socket, ends with false.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    int left = static_cast<int>(got);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); MessageFits(header, left);
         header = NLMSG_NEXT(header, left)) {
      // A dump spans several receives and ends at NLMSG_DONE. An acknowledgement arrives as
      // NLMSG_ERROR, and it counts as success only when it is long enough to hold nlmsgerr and its
      // error is 0.
      if (header->nlmsg_type == NLMSG_DONE) return true;
      if (header->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
        return header->nlmsg_len >= NLMSG_LENGTH(sizeof *error) && error->error == 0;
      }
      // A message too short for inet_diag_msg is skipped rather than read past its end.
      if (header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) continue;
      const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      if (std::optional<LiveSocket> socket = SocketOf(*message, header->nlmsg_len - NLMSG_HDRLEN, protocol)) {
        sockets->push_back(*socket);
      }
    }
  }
}

void Dump(int fd, uint8_t family, uint8_t protocol, std::vector<LiveSocket>* sockets) {
  inet_diag_req_v2 body{};
  body.sdiag_family = family;
  body.sdiag_protocol = protocol;
  body.idiag_states = kAllStates;
  // idiag_ext bits are numbered from 1, so this bit asks for the INET_DIAG_INFO attribute, which
  // carries tcp_info.
  if (protocol == IPPROTO_TCP) body.idiag_ext = 1 << (INET_DIAG_INFO - 1);
  // A failed send or an error answer keeps whatever was collected; the other families and
  // protocols are still dumped.
  if (Send(fd, SOCK_DIAG_BY_FAMILY, NLM_F_DUMP, body)) ReadAnswers(fd, protocol, sockets);
}

// "0100007F:0001" -> address (as the kernel printed the network-order value) and number.
bool ParseProcEndpoint(const std::string& text, uint32_t* address, uint16_t* number) {
  unsigned int value = 0;
  unsigned int port = 0;
  // The kernel prints the network-order address as a host-order number, so storing the parsed
  // value unchanged restores the original bytes on the same machine. The port is printed in host
  // order, and htons turns it into network order.
  if (std::sscanf(text.c_str(), "%8X:%4X", &value, &port) != 2) return false;
  *address = value;
  *number = htons(static_cast<uint16_t>(port));
  return true;
}

// /proc/net/raw: the local and remote endpoints' "port" is the IP protocol number.
void ReadRawSockets(std::vector<LiveSocket>* sockets) {
  // The thread-self path reads the network namespace of the calling thread.
  std::ifstream file("/proc/thread-self/net/raw");  // this thread's network namespace
  std::string line;
  std::getline(file, line);  // the caption line
  while (std::getline(file, line)) {
    char local[64] = {};
    char remote[64] = {};
    unsigned int state = 0;
    unsigned long inode = 0;
    // The five skipped fields are the tx:rx queues, tr:tm, retrnsmt, uid and timeout; the next
    // field is the inode.
    if (std::sscanf(line.c_str(), " %*d: %63s %63s %X %*s %*s %*s %*s %*s %lu", local, remote, &state, &inode) != 4) {
      continue;
    }
    LiveSocket socket;
    socket.family = AF_INET;
    socket.protocol = IPPROTO_RAW;
    socket.state = static_cast<uint8_t>(state);
    socket.inode = static_cast<uint32_t>(inode);
    if (!ParseProcEndpoint(local, &socket.localAddress, &socket.localPort) ||
        !ParseProcEndpoint(remote, &socket.remoteAddress, &socket.remotePort)) {
      continue;
    }
    sockets->push_back(socket);
  }
}

}  // namespace

std::vector<LiveSocket> ReadLiveSockets() {
  std::vector<LiveSocket> sockets;
  DiagSocket diag;
  // Without a netlink socket, TCP and UDP are skipped and only raw sockets are returned.
  if (diag.Fd() >= 0) {
    for (uint8_t protocol : {IPPROTO_TCP, IPPROTO_UDP}) {
      for (uint8_t family : {AF_INET, AF_INET6}) Dump(diag.Fd(), family, protocol, &sockets);
    }
  }
  ReadRawSockets(&sockets);
  return sockets;
}

bool DestroyLiveSocket(const LiveSocket& socket) {
  // Only TCP sockets can be closed this way; UDP and raw ones give false.
  if (socket.protocol != IPPROTO_TCP) return false;
  DiagSocket diag;
  if (diag.Fd() < 0) return false;
  inet_diag_req_v2 body{};
  body.sdiag_family = socket.family;
  body.sdiag_protocol = socket.protocol;
  body.idiag_states = kAllStates;
  body.id = socket.id;
  std::vector<LiveSocket> none;
  // NLM_F_ACK makes the kernel answer with NLMSG_ERROR, which ReadAnswers turns into true only for
  // error 0; a refusal gives false. The none vector collects nothing.
  return Send(diag.Fd(), SOCK_DESTROY, NLM_F_ACK, body) && ReadAnswers(diag.Fd(), socket.protocol, &none);
}

}  // namespace zv::driver

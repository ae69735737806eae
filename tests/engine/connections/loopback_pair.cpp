#include "tests/engine/connections/loopback_pair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

LoopbackPair::~LoopbackPair() {
  for (int fd : {client_, server_, listener_}) {
    if (fd >= 0) close(fd);
  }
}

bool LoopbackPair::Open(uint16_t port, std::string* error) {
  sockaddr_in address = Loopback(port);
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // SO_REUSEADDR lets the fixed test port be bound again while a connection from an earlier run
  // still lingers on it.
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // If socket() failed, listener_ is -1 and bind fails too, so that case is also reported under
  // "listen".
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0) {
    *error = std::string("listen: ") + std::strerror(errno);
    return false;
  }
  client_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    *error = std::string("connect: ") + std::strerror(errno);
    return false;
  }
  // The client's blocking connect has already finished the handshake, so accept4 finds the
  // connection queued and does not wait.
  server_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (server_ < 0) {
    *error = std::string("accept: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // The kernel picked the client's port at connect; getsockname reads it back, and the port is
  // kept in host order.
  getsockname(client_, reinterpret_cast<sockaddr*>(&local), &length);
  clientPort_ = ntohs(local.sin_port);
  return true;
}

bool LoopbackPair::SendFromClient(const std::string& bytes) const {
  for (size_t sent = 0; sent < bytes.size();) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process.
    ssize_t done = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (done <= 0) return false;
    sent += static_cast<size_t>(done);
  }
  return true;
}

std::string LoopbackPair::ReadAtServer(size_t count, int* failure) const {
  std::string bytes;
  *failure = 0;
  while (bytes.size() < count) {
    pollfd wait{server_, POLLIN, 0};
    // The 10-second limit applies to each wait for data; on timeout the bytes read so far are
    // still returned, with ETIMEDOUT.
    if (poll(&wait, 1, 10000) <= 0) {
      *failure = ETIMEDOUT;
      break;
    }
    char chunk[65536];
    // The read never asks for more than is still missing, so bytes beyond count stay queued in the
    // socket. For example, with count 5 and 3 bytes already read, it asks for at most 2.
    ssize_t got = recv(server_, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
    if (got <= 0) {
      *failure = got < 0 ? errno : 0;
      // An orderly close by the peer (recv returns 0) is reported as EPIPE. A reset shows as
      // recv's errno, such as ECONNRESET.
      if (got == 0) *failure = EPIPE;
      break;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

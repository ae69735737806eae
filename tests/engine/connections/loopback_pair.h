// A TCP listener on the loopback interface with one connection made to it and accepted,
// all sockets of this test process. Closed on destruction.
#pragma once

#include <cstdint>
#include <string>

class LoopbackPair {
 public:
  LoopbackPair() = default;
  ~LoopbackPair();
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;

  // Listens on 127.0.0.1:port, connects and accepts. False with the reason on failure.
  bool Open(uint16_t port, std::string* error);

  int Listener() const { return listener_; }
  int Client() const { return client_; }
  int Server() const { return server_; }
  // The client's local port (host order).
  uint16_t ClientPort() const { return clientPort_; }

  // Sends all bytes from the client; false on failure.
  bool SendFromClient(const std::string& bytes) const;
  // Reads exactly count bytes at the server (waiting at most 10 s); the bytes read, or
  // fewer on failure, with errno of the failing read in *failure.
  std::string ReadAtServer(size_t count, int* failure) const;

 private:
  int listener_ = -1;
  int client_ = -1;
  int server_ = -1;
  uint16_t clientPort_ = 0;
};

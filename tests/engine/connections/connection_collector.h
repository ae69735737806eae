// A connection listener for tests: keeps a reference to every connection packet it is
// handed and lets the test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/zvsdk.h"

class ConnectionCollector {
 public:
  ConnectionCollector() = default;
  ~ConnectionCollector();  // releases every packet it holds
  ConnectionCollector(const ConnectionCollector&) = delete;
  ConnectionCollector& operator=(const ConnectionCollector&) = delete;

  // The listener callback; user data is the collector.
  static int OnPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet);

  // Waits until at least `count` packets are held; false on time-out.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  std::vector<CAPTURE_CONNECTION_PACKET*> Packets();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<CAPTURE_CONNECTION_PACKET*> packets_;
};

// The payload bytes of a connection packet, as text.
std::string PayloadText(const CAPTURE_CONNECTION_PACKET* packet);

// What a backend provides for the connection requests: the machine's connection table
// with owners, closing and monitoring connections and applications, and the packets of
// monitored connections. The requests themselves are answered once for every backend
// (connection_requests.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/driver/connection_packet_queue.h"
#include "platform/driver/connection_records.h"

namespace zv::driver {

// Safe to use from several threads at once.
class ConnectionTracker {
 public:
  virtual ~ConnectionTracker() = default;

  // The table for a size request, kept for the size and table requests that follow it
  // within half a second, so that one refresh (a count, then the entries) reads the
  // machine once; the table request lets it go, and one with no kept table reads anew.
  std::vector<HOOKPROC_NETWORKCONNECTION> TableForSize();
  std::vector<HOOKPROC_NETWORKCONNECTION> TableForRead();

  // The owner's path of a connection; false when the driver has none.
  virtual bool OwnerPath(uint32_t connectionId, std::string* path) = 0;
  // False when no such connection exists or it cannot be closed.
  virtual bool Close(uint32_t connectionId) = 0;
  virtual bool MonitorConnection(uint32_t connectionId, bool on) = 0;
  virtual bool MonitorApplication(const std::string& path, bool on) = 0;
  virtual bool ApplicationMonitored(const std::string& path) = 0;
  // Frames of monitored traffic the capture lost before the backend saw them.
  virtual uint64_t CaptureDropped() { return 0; }

  ConnectionPacketQueue& Packets() { return packets_; }

 protected:
  virtual std::vector<HOOKPROC_NETWORKCONNECTION> ReadTable() = 0;

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kFreshFor = std::chrono::milliseconds(500);

  std::mutex tableMutex_;
  std::vector<HOOKPROC_NETWORKCONNECTION> kept_;
  Clock::time_point keptAt_{};
  bool haveKept_ = false;
  ConnectionPacketQueue packets_;
};

}  // namespace zv::driver

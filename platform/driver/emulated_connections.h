// The emulated driver's connections: the description file's connection table, closing
// (the entry leaves the table) and monitoring, which delivers each connection's scripted
// packets once, when the connection is first monitored (by its id or its application), and
// counts its scripted capture losses then.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/driver/connection_tracker.h"
#include "platform/driver/emulated_config.h"

namespace zv::driver {

class EmulatedConnections : public ConnectionTracker {
 public:
  explicit EmulatedConnections(std::vector<EmulatedConnection> connections);

  bool OwnerPath(uint32_t connectionId, std::string* path) override;
  bool Close(uint32_t connectionId) override;
  bool MonitorConnection(uint32_t connectionId, bool on) override;
  bool MonitorApplication(const std::string& path, bool on) override;
  bool ApplicationMonitored(const std::string& path) override;
  uint64_t CaptureDropped() override;

  std::vector<uint32_t> Closed();
  // Every connection of the process leaves the table, as when it exits. False when the
  // process owns none.
  bool EndProcess(uint32_t processId);

 protected:
  std::vector<HOOKPROC_NETWORKCONNECTION> ReadTable() override;

 private:
  EmulatedConnection* FindLocked(uint32_t connectionId);
  bool MonitoredLocked(const EmulatedConnection& connection) const;
  // Queues the scripted packets of every connection now monitored for the first time.
  void DeliverNewlyMonitoredLocked();

  std::mutex mutex_;
  std::vector<EmulatedConnection> connections_;
  std::set<uint32_t> monitoredIds_;
  std::set<std::string> monitoredApplications_;
  std::set<uint32_t> delivered_;
  std::vector<uint32_t> closed_;
  uint64_t captureDropped_ = 0;
};

// The path a connection's packets carry and by which its application is monitored: the
// owner path, or the process name without one.
std::string EmulatedApplicationPath(const EmulatedConnection& connection);

}  // namespace zv::driver

/*
 * Tracks the emulated driver's connections over the connection list taken from the description.
 * One mutex guards all state; the methods ending in Locked expect their caller to hold it. A
 * connection is monitored when its id is in monitoredIds_ or its application path is in
 * monitoredApplications_, and ReadTable reports this in the Monitored field. Each change to
 * monitoring runs DeliverNewlyMonitoredLocked, which queues a connection's scripted packets and
 * adds its dropped count only the first time it is monitored, as recorded in delivered_.
 */
#include "platform/driver/emulated_connections.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/time_utils.h"

namespace zv::driver {

namespace {

uint32_t MediumOf(uint32_t kind) {
  // TCP and UDP have their own media; raw and any other kind fall to the IP medium.
  if (kind == ZV_CONNECTION_TCP) return ZV_MEDIUM_CONNECTION_TCP;
  if (kind == ZV_CONNECTION_UDP) return ZV_MEDIUM_CONNECTION_UDP;
  return ZV_MEDIUM_CONNECTION_IP;
}

// Builds a packet from the table entry's addresses, ports, process and id, stamped with the
// current time, carrying the scripted direction and payload.
ConnectionPacket PacketOf(const EmulatedConnection& connection, const EmulatedConnectionPacket& scripted) {
  const HOOKPROC_NETWORKCONNECTION& entry = connection.entry;
  ConnectionPacket packet;
  packet.fileTime = zv::platform::CurrentFileTime();
  packet.medium = MediumOf(entry.Kind);
  packet.localAddress = entry.LocalAddress;
  packet.remoteAddress = entry.RemoteAddress;
  packet.localPort = entry.LocalPort;
  packet.remotePort = entry.RemotePort;
  packet.processId = entry.ProcessId;
  packet.direction = scripted.direction;
  packet.connectionId = entry.ConnectionId;
  packet.applicationPath = EmulatedApplicationPath(connection);
  packet.payload = scripted.payload;
  return packet;
}

}  // namespace

std::string EmulatedApplicationPath(const EmulatedConnection& connection) {
  // An owner path takes precedence over the process name.
  if (!connection.ownerPath.empty()) return connection.ownerPath;
  const char* name = connection.entry.ProcessName;
  // strnlen stops at the end of the field, so a name that fills it with no terminator is still
  // read safely.
  return std::string(name, strnlen(name, sizeof connection.entry.ProcessName));
}

EmulatedConnections::EmulatedConnections(std::vector<EmulatedConnection> connections)
    : connections_(std::move(connections)) {}

std::vector<HOOKPROC_NETWORKCONNECTION> EmulatedConnections::ReadTable() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<HOOKPROC_NETWORKCONNECTION> table;
  table.reserve(connections_.size());
  for (const EmulatedConnection& connection : connections_) {
    table.push_back(connection.entry);
    // Monitored is computed at each read from the current sets, not stored in the entry.
    table.back().Monitored = MonitoredLocked(connection) ? 1 : 0;
  }
  return table;
}

bool EmulatedConnections::OwnerPath(uint32_t connectionId, std::string* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  EmulatedConnection* connection = FindLocked(connectionId);
  // False for an unknown id and for a connection without an owner path.
  if (connection == nullptr || connection->ownerPath.empty()) return false;
  *path = connection->ownerPath;
  return true;
}

bool EmulatedConnections::Close(uint32_t connectionId) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = std::find_if(connections_.begin(), connections_.end(),
                            [&](const EmulatedConnection& c) { return c.entry.ConnectionId == connectionId; });
  // Only TCP connections can be closed; UDP, raw and unknown ids return false and stay in the
  // table.
  if (found == connections_.end() || found->entry.Kind != ZV_CONNECTION_TCP) return false;
  connections_.erase(found);
  // The id also leaves the monitored set and is appended to closed_, which keeps the order of
  // closing.
  monitoredIds_.erase(connectionId);
  closed_.push_back(connectionId);
  return true;
}

bool EmulatedConnections::MonitorConnection(uint32_t connectionId, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unknown ids are refused. Turning monitoring off and on again queues nothing new, since the id
  // stays in delivered_.
  if (FindLocked(connectionId) == nullptr) return false;
  if (on) {
    monitoredIds_.insert(connectionId);
  } else {
    monitoredIds_.erase(connectionId);
  }
  DeliverNewlyMonitoredLocked();
  return true;
}

bool EmulatedConnections::MonitorApplication(const std::string& path, bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (on) {
    // The path need not match any connection yet; this always returns true, and connections that
    // match it now are delivered at once.
    monitoredApplications_.insert(path);
  } else {
    monitoredApplications_.erase(path);
  }
  DeliverNewlyMonitoredLocked();
  return true;
}

bool EmulatedConnections::ApplicationMonitored(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return monitoredApplications_.count(path) != 0;
}

uint64_t EmulatedConnections::CaptureDropped() {
  std::lock_guard<std::mutex> lock(mutex_);
  return captureDropped_;
}

std::vector<uint32_t> EmulatedConnections::Closed() {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

bool EmulatedConnections::EndProcess(uint32_t processId) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t before = connections_.size();
  // Every entry with that process id leaves the table; unlike Close, nothing is added to closed_.
  std::erase_if(connections_, [&](const EmulatedConnection& c) { return c.entry.ProcessId == processId; });
  return connections_.size() != before;
}

EmulatedConnection* EmulatedConnections::FindLocked(uint32_t connectionId) {
  for (EmulatedConnection& connection : connections_) {
    if (connection.entry.ConnectionId == connectionId) return &connection;
  }
  return nullptr;
}

bool EmulatedConnections::MonitoredLocked(const EmulatedConnection& connection) const {
  return monitoredIds_.count(connection.entry.ConnectionId) != 0 ||
         monitoredApplications_.count(EmulatedApplicationPath(connection)) != 0;
}

void EmulatedConnections::DeliverNewlyMonitoredLocked() {
  for (const EmulatedConnection& connection : connections_) {
    // A failed insert into delivered_ means this connection's packets were already queued.
    if (!MonitoredLocked(connection) || !delivered_.insert(connection.entry.ConnectionId).second) continue;
    for (const EmulatedConnectionPacket& scripted : connection.packets) Packets().Push(PacketOf(connection, scripted));
    // The connection's scripted loss is added once, at the same moment as its packets.
    captureDropped_ += connection.dropped;
  }
}

}  // namespace zv::driver

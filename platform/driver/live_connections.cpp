// The live connection table: sockets from the kernel, owners from /proc, connection ids
// kept per socket (its kernel cookie) across reads. Monitored traffic is captured with a
// kernel filter and attributed to the monitored sockets by its ends.
#include "platform/driver/live_connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "platform/driver/live_connection_capture.h"
#include "platform/driver/live_socket_owners.h"
#include "platform/driver/live_socket_table.h"

namespace zv::driver {

namespace {

LONG TableState(const LiveSocket& socket) {
  if (socket.protocol != IPPROTO_TCP) return ZV_TCP_STATE_CLOSED;
  switch (socket.state) {
    case TCP_ESTABLISHED: return ZV_TCP_STATE_ESTABLISHED;
    case TCP_SYN_SENT: return ZV_TCP_STATE_SYN_SENT;
    case TCP_SYN_RECV: return ZV_TCP_STATE_SYN_RECEIVED;
    case TCP_FIN_WAIT1: return ZV_TCP_STATE_FIN_WAIT1;
    case TCP_FIN_WAIT2: return ZV_TCP_STATE_FIN_WAIT2;
    case TCP_TIME_WAIT: return ZV_TCP_STATE_TIME_WAIT;
    case TCP_CLOSE_WAIT: return ZV_TCP_STATE_CLOSE_WAIT;
    case TCP_LAST_ACK: return ZV_TCP_STATE_LAST_ACK;
    case TCP_LISTEN: return ZV_TCP_STATE_LISTENING;
    case TCP_CLOSING: return ZV_TCP_STATE_CLOSING;
    default: return ZV_TCP_STATE_CLOSED;
  }
}

DWORD KindOf(const LiveSocket& socket) {
  if (socket.protocol == IPPROTO_TCP) return ZV_CONNECTION_TCP;
  if (socket.protocol == IPPROTO_UDP) return ZV_CONNECTION_UDP;
  return ZV_CONNECTION_RAW_IP;
}

DWORD Saturated(uint64_t count) { return count > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(count); }

void CopyName(const std::string& name, char (&field)[kProcessNameLength]) {
  size_t length = std::min(name.size(), kProcessNameLength - 1);
  while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name.data(), length);
}

// A socket's identity across reads: its kernel cookie, or for raw sockets its inode.
std::pair<uint8_t, uint64_t> IdentityOf(const LiveSocket& socket) {
  return {socket.protocol, socket.cookie != 0 ? socket.cookie : socket.inode};
}

std::string AddressText(uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr value{address};
  inet_ntop(AF_INET, &value, text, sizeof text);
  return text;
}

// The libpcap filter for one socket's traffic: both its ends, or its local port while it
// has no remote end.
std::string SocketFilter(const LiveSocket& socket) {
  std::string protocol = socket.protocol == IPPROTO_TCP ? "tcp" : "udp";
  std::string local = "port " + std::to_string(ntohs(socket.localPort));
  if (socket.remoteAddress == 0 && socket.remotePort == 0) return "(" + protocol + " " + local + ")";
  return "(" + protocol + " " + local + " and port " + std::to_string(ntohs(socket.remotePort)) + " and host " +
         AddressText(socket.remoteAddress) + ")";
}

class LiveConnections : public ConnectionTracker {
 public:
  LiveConnections() : capture_([this](const CapturedSegment& segment) { OnSegment(segment); }) {}

  bool OwnerPath(uint32_t connectionId, std::string* path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = known_.find(connectionId);
    if (found == known_.end() || found->second.application.empty()) return false;
    *path = found->second.application;
    return true;
  }

  bool Close(uint32_t connectionId) override {
    LiveSocket socket;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = known_.find(connectionId);
      if (found == known_.end()) return false;
      socket = found->second.socket;
    }
    return DestroyLiveSocket(socket);
  }

  bool MonitorConnection(uint32_t connectionId, bool on) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (known_.count(connectionId) == 0) return false;
      if (on) {
        monitoredIds_.insert(connectionId);
      } else {
        monitoredIds_.erase(connectionId);
      }
    }
    return UpdateCapture();
  }

  bool MonitorApplication(const std::string& path, bool on) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (on) {
        monitoredApplications_.insert(path);
      } else {
        monitoredApplications_.erase(path);
      }
    }
    return UpdateCapture();
  }

  bool ApplicationMonitored(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return monitoredApplications_.count(path) != 0;
  }

 protected:
  std::vector<HOOKPROC_NETWORKCONNECTION> ReadTable() override {
    std::vector<LiveSocket> sockets = ReadLiveSockets();
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeSocketsLocked(sockets);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kRereadAfter = std::chrono::milliseconds(250);
  static constexpr auto kAcceptRereadAfter = std::chrono::milliseconds(20);
  static constexpr auto kUnknownFor = std::chrono::seconds(1);
  static constexpr size_t kMostFlows = 65536;

  struct KnownSocket {
    LiveSocket socket;
    uint32_t processId = 0;
    std::string application;
  };

  // One direction of a flow as seen from one of its ends: protocol, local end, remote end.
  using FlowKey = std::tuple<uint8_t, uint32_t, uint16_t, uint32_t, uint16_t>;
  struct Flow {
    uint32_t connectionId = 0;  // 0: no socket of ours has this end
    Clock::time_point until{};  // when an unknown flow is looked up again
  };

  std::vector<HOOKPROC_NETWORKCONNECTION> TakeSocketsLocked(const std::vector<LiveSocket>& sockets) {
    owners_.Refresh();
    readAt_ = Clock::now();
    std::map<uint32_t, KnownSocket> known;
    std::map<std::pair<uint8_t, uint64_t>, uint32_t> ids;
    std::vector<HOOKPROC_NETWORKCONNECTION> table;
    table.reserve(sockets.size());
    for (const LiveSocket& socket : sockets) {
      uint32_t id = IdOf(socket, &ids);
      const SocketOwner* owner = owners_.Find(socket.inode);
      KnownSocket& entry = known[id];
      entry.socket = socket;
      entry.processId = owner != nullptr ? owner->processId : 0;
      entry.application = owner != nullptr ? owner->executable : std::string();
      table.push_back(EntryOf(id, entry, owner));
    }
    known_ = std::move(known);
    ids_ = std::move(ids);
    flows_.clear();
    return table;
  }

  // The socket whose local end is (local, localPort) and remote end (remote, remotePort):
  // a connected socket with exactly these ends, else a socket bound to the local port
  // with no remote end (a UDP binding). 0 when none is known.
  // *listening: a TCP listener has that local end, so a socket it accepts may appear.
  uint32_t FindSocketLocked(uint8_t protocol, uint32_t local, uint16_t localPort, uint32_t remote,
                            uint16_t remotePort, bool* listening) const {
    uint32_t bound = 0;
    *listening = false;
    for (const auto& [id, known] : known_) {
      const LiveSocket& socket = known.socket;
      if (socket.protocol != protocol || socket.localPort != localPort) continue;
      if (socket.localAddress != 0 && socket.localAddress != local) continue;
      if (socket.remoteAddress == remote && socket.remotePort == remotePort) return id;
      if (socket.remoteAddress == 0 && socket.remotePort == 0) {
        if (protocol == IPPROTO_UDP) bound = id;
        if (protocol == IPPROTO_TCP && socket.state == TCP_LISTEN) *listening = true;
      }
    }
    return bound;
  }

  // The connection id of one end of a flow; a flow not known yet makes the table be read
  // again (at most every kRereadAfter, or kAcceptRereadAfter for a connection a listener
  // is accepting), so a new connection is attributed from its first segment on.
  uint32_t FlowIdLocked(const FlowKey& key) {
    auto found = flows_.find(key);
    Clock::time_point now = Clock::now();
    if (found != flows_.end() && (found->second.connectionId != 0 || now < found->second.until)) {
      return found->second.connectionId;
    }
    auto [protocol, local, localPort, remote, remotePort] = key;
    bool listening = false;
    uint32_t id = FindSocketLocked(protocol, local, localPort, remote, remotePort, &listening);
    if (id == 0 && now - readAt_ >= (listening ? kAcceptRereadAfter : kRereadAfter)) {
      TakeSocketsLocked(ReadLiveSockets());
      id = FindSocketLocked(protocol, local, localPort, remote, remotePort, &listening);
    }
    if (id == 0 && listening) return 0;  // not accepted yet: looked up again with the next segment
    if (flows_.size() >= kMostFlows) flows_.clear();
    flows_[key] = Flow{id, now + kUnknownFor};
    return id;
  }

  // The payload still to be delivered for one direction of a TCP connection: what lies
  // before the end already delivered (a retransmission) is left out.
  bool TrimDelivered(uint32_t id, bool outgoing, const CapturedSegment& segment, uint32_t* skip) {
    *skip = 0;
    if (segment.protocol != IPPROTO_TCP || segment.payloadLength == 0) return true;
    uint32_t end = segment.sequence + segment.payloadLength;
    auto [next, first] = nextSequence_.try_emplace({id, outgoing}, end);
    if (first) return true;
    int32_t ahead = static_cast<int32_t>(next->second - segment.sequence);
    if (ahead > 0) {
      if (static_cast<uint32_t>(ahead) >= segment.payloadLength) return false;
      *skip = static_cast<uint32_t>(ahead);
    }
    if (static_cast<int32_t>(end - next->second) > 0) next->second = end;
    return true;
  }

  ConnectionPacket PacketOf(const CapturedSegment& segment, uint32_t id, bool outgoing, uint32_t skip) const {
    const KnownSocket& known = known_.at(id);
    ConnectionPacket packet;
    packet.fileTime = segment.fileTime;
    packet.medium = segment.protocol == IPPROTO_TCP ? ZV_MEDIUM_CONNECTION_TCP : ZV_MEDIUM_CONNECTION_UDP;
    packet.localAddress = outgoing ? segment.source : segment.destination;
    packet.remoteAddress = outgoing ? segment.destination : segment.source;
    packet.localPort = outgoing ? segment.sourcePort : segment.destinationPort;
    packet.remotePort = outgoing ? segment.destinationPort : segment.sourcePort;
    packet.processId = known.processId;
    packet.direction = outgoing ? ZV_DIRECTION_OUTGOING : ZV_DIRECTION_INCOMING;
    packet.connectionId = id;
    packet.applicationPath = known.application;
    packet.payload.assign(segment.payload + skip, segment.payload + segment.payloadLength);
    return packet;
  }

  uint32_t IdOf(const LiveSocket& socket, std::map<std::pair<uint8_t, uint64_t>, uint32_t>* ids) {
    auto identity = IdentityOf(socket);
    auto previous = ids_.find(identity);
    uint32_t id = previous != ids_.end() ? previous->second : nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    (*ids)[identity] = id;
    return id;
  }

  HOOKPROC_NETWORKCONNECTION EntryOf(uint32_t id, const KnownSocket& known, const SocketOwner* owner) const {
    const LiveSocket& socket = known.socket;
    HOOKPROC_NETWORKCONNECTION entry{};
    if (owner != nullptr) CopyName(owner->name.empty() ? std::to_string(owner->processId) : owner->name, entry.ProcessName);
    entry.LookupByProcess = 1;
    entry.OwnerReference = known.application.empty() ? 0 : id;
    entry.Monitored = MonitoredLocked(id, known.application) ? 1 : 0;
    entry.State = TableState(socket);
    entry.ProcessId = known.processId;
    entry.LocalAddress = socket.localAddress;
    entry.RemoteAddress = socket.remoteAddress;
    entry.LocalPort = socket.localPort;
    entry.RemotePort = socket.remotePort;
    entry.BytesSent = Saturated(socket.bytesSent);
    entry.BytesReceived = Saturated(socket.bytesReceived);
    entry.Kind = KindOf(socket);
    entry.EndpointKey = socket.protocol == IPPROTO_TCP ? ntohs(socket.localPort) : 0;
    entry.ConnectionId = id;
    return entry;
  }

  bool MonitoredLocked(uint32_t id, const std::string& application) const {
    return monitoredIds_.count(id) != 0 || (!application.empty() && monitoredApplications_.count(application) != 0);
  }

  // The filter for what is monitored now: all TCP and UDP over IPv4 while an application
  // is monitored (its next connections are not known yet), else the monitored sockets'
  // ends; empty when nothing is monitored.
  std::string FilterLocked() const {
    if (!monitoredApplications_.empty()) return "ip and (tcp or udp)";
    std::string expression;
    for (uint32_t id : monitoredIds_) {
      auto found = known_.find(id);
      if (found == known_.end() || found->second.socket.protocol == IPPROTO_RAW) continue;
      if (!expression.empty()) expression += " or ";
      expression += SocketFilter(found->second.socket);
    }
    return expression;
  }

  bool UpdateCapture() {
    std::lock_guard<std::mutex> filterLock(filterMutex_);
    std::string expression;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      expression = FilterLocked();
    }
    return capture_.SetFilter(expression);
  }

  // Every monitored socket a captured segment belongs to gets a copy: the sender's as
  // outgoing, the receiver's as incoming (both, when both ends are on this machine).
  void OnSegment(const CapturedSegment& segment) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (bool outgoing : {true, false}) {
      FlowKey key = outgoing ? FlowKey{segment.protocol, segment.source, segment.sourcePort, segment.destination,
                                       segment.destinationPort}
                             : FlowKey{segment.protocol, segment.destination, segment.destinationPort, segment.source,
                                       segment.sourcePort};
      uint32_t id = FlowIdLocked(key);
      if (id == 0 || !MonitoredLocked(id, known_.at(id).application)) continue;
      if (segment.protocol == IPPROTO_TCP && segment.payloadLength == 0) continue;
      uint32_t skip = 0;
      if (TrimDelivered(id, outgoing, segment, &skip)) Packets().Push(PacketOf(segment, id, outgoing, skip));
    }
  }

  std::mutex mutex_;
  std::mutex filterMutex_;
  SocketOwners owners_;
  std::map<uint32_t, KnownSocket> known_;
  std::map<std::pair<uint8_t, uint64_t>, uint32_t> ids_;
  uint32_t nextId_ = 1;
  std::set<uint32_t> monitoredIds_;
  std::set<std::string> monitoredApplications_;
  std::map<FlowKey, Flow> flows_;
  std::map<std::pair<uint32_t, bool>, uint32_t> nextSequence_;  // (connection, outgoing) -> end delivered
  Clock::time_point readAt_{};
  LiveConnectionCapture capture_;  // last: its thread stops before the rest goes
};

}  // namespace

std::unique_ptr<ConnectionTracker> CreateLiveConnections() { return std::make_unique<LiveConnections>(); }

}  // namespace zv::driver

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
#include "platform/driver/tcp_delivered_bytes.h"
#include "platform/time_utils.h"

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
    if (!on) FlushCapture();  // what passed while it was monitored is still delivered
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
    if (!on) FlushCapture();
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

  uint64_t CaptureDropped() override { return capture_.Dropped(); }

  bool ApplicationMonitored(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return monitoredApplications_.count(path) != 0;
  }

 protected:
  std::vector<HOOKPROC_NETWORKCONNECTION> ReadTable() override {
    uint64_t readTime = zv::platform::CurrentFileTime();
    std::vector<LiveSocket> sockets = ReadLiveSockets();
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeSocketsLocked(sockets, readTime);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kUnknownFor = std::chrono::seconds(1);
  static constexpr size_t kMostFlows = 65536;
  // A socket that closed is still matched this long, for its last segments: they are
  // attributed when the capture thread reads them, which may be after the close.
  static constexpr auto kDepartedFor = std::chrono::seconds(5);

  struct KnownSocket {
    LiveSocket socket;
    uint32_t processId = 0;
    std::string application;
    bool departed = false;          // no longer in the kernel's table
    Clock::time_point departedAt{};
  };

  // One direction of a flow as seen from one of its ends: protocol, local end, remote end.
  using FlowKey = std::tuple<uint8_t, uint32_t, uint16_t, uint32_t, uint16_t>;
  struct Flow {
    uint32_t connectionId = 0;  // 0: no socket of ours has this end
    bool settled = false;       // its socket and owner are known: never looked up again
    Clock::time_point firstSeen{};
    Clock::time_point checkedAt{};  // the table read an unknown flow was last looked up in
  };

  // readTime: when the sockets were read (file time).
  std::vector<HOOKPROC_NETWORKCONNECTION> TakeSocketsLocked(const std::vector<LiveSocket>& sockets, uint64_t readTime) {
    owners_.Refresh();
    readAt_ = Clock::now();
    readTime_ = std::max(readTime_, readTime);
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
    KeepDepartedLocked(&known);
    known_ = std::move(known);
    ids_ = std::move(ids);
    std::erase_if(flows_, [this](const auto& flow) {
      return flow.second.settled && known_.count(flow.second.connectionId) == 0;
    });
    std::erase_if(delivered_, [this](const auto& direction) { return known_.count(direction.first.first) == 0; });
    return table;
  }

  // The sockets of the last read that are gone now, kept for kDepartedFor after they went.
  void KeepDepartedLocked(std::map<uint32_t, KnownSocket>* known) {
    Clock::time_point now = Clock::now();
    for (auto& [id, previous] : known_) {
      if (known->count(id) != 0 || (previous.departed && now - previous.departedAt >= kDepartedFor)) continue;
      if (!previous.departed) {
        previous.departed = true;
        previous.departedAt = now;
      }
      known->emplace(id, std::move(previous));
    }
  }

  // The socket whose local end is (local, localPort) and remote end (remote, remotePort):
  // a connected socket with exactly these ends, else a socket bound to the local port
  // with no remote end (a UDP binding), else a socket that closed with these ends. 0 when
  // none is known.
  uint32_t FindSocketLocked(const FlowKey& key) const {
    auto [protocol, local, localPort, remote, remotePort] = key;
    uint32_t bound = 0;
    uint32_t departed = 0;
    for (const auto& [id, known] : known_) {
      const LiveSocket& socket = known.socket;
      if (socket.protocol != protocol || socket.localPort != localPort) continue;
      if (socket.localAddress != 0 && socket.localAddress != local) continue;
      if (socket.remoteAddress == remote && socket.remotePort == remotePort) {
        if (!known.departed) return id;
        departed = id;
      } else if (!known.departed && protocol == IPPROTO_UDP && socket.remoteAddress == 0 && socket.remotePort == 0) {
        bound = id;
      }
    }
    return bound != 0 ? bound : departed;
  }

  // The connection id of one end of a flow, for a segment captured at segmentTime. A flow
  // no socket has, or whose socket has no known owner (a connection not accepted yet), is
  // looked up again in each newer table, and during its first kUnknownFor makes the table
  // be read again when the segment passed after the last read: a new connection is
  // attributed from its first segment on, and traffic of sockets not on this machine
  // costs no table reads after its first second.
  uint32_t FlowIdLocked(const FlowKey& key, uint64_t segmentTime) {
    auto found = flows_.find(key);
    Clock::time_point now = Clock::now();
    Clock::time_point firstSeen = found != flows_.end() ? found->second.firstSeen : now;
    bool rereadDue = now - firstSeen < kUnknownFor && segmentTime >= readTime_;
    if (found != flows_.end()) {
      const Flow& flow = found->second;
      if (flow.settled || (flow.checkedAt == readAt_ && !rereadDue)) return flow.connectionId;
    }
    uint32_t id = FindSocketLocked(key);
    if (rereadDue && !OwnedLocked(id)) {
      uint64_t readTime = zv::platform::CurrentFileTime();
      TakeSocketsLocked(ReadLiveSockets(), readTime);
      id = FindSocketLocked(key);
    }
    if (flows_.size() >= kMostFlows) flows_.clear();
    flows_[key] = Flow{id, OwnedLocked(id), firstSeen, readAt_};
    return id;
  }

  bool OwnedLocked(uint32_t id) const {
    auto found = known_.find(id);
    return found != known_.end() && found->second.processId != 0;
  }

  // The pieces of a segment's payload still to be delivered to one end: all of a UDP
  // datagram; of a TCP segment, the bytes not delivered before (a retransmission, or a
  // segment captured twice, delivers nothing again).
  std::vector<TcpDeliveredBytes::Piece> NewPayload(uint32_t id, bool outgoing, const CapturedSegment& segment) {
    if (segment.protocol != IPPROTO_TCP) return {TcpDeliveredBytes::Piece{0, segment.payloadLength}};
    uint32_t first = segment.sequence + (segment.synchronize ? 1 : 0);  // a SYN takes one sequence number
    return delivered_[{id, outgoing}].Take(first, segment.payloadLength);
  }

  ConnectionPacket PacketOf(const CapturedSegment& segment, uint32_t id, bool outgoing,
                            TcpDeliveredBytes::Piece piece) const {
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
    packet.payload.assign(segment.payload + piece.offset, segment.payload + piece.offset + piece.length);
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

  void FlushCapture() {
    std::lock_guard<std::mutex> filterLock(filterMutex_);
    capture_.Flush();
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
      uint32_t id = FlowIdLocked(key, segment.fileTime);
      if (id == 0) continue;
      if (segment.synchronize) delivered_[{id, outgoing}].Synchronize(segment.sequence);
      if (!MonitoredLocked(id, known_.at(id).application)) continue;
      if (segment.protocol == IPPROTO_TCP && segment.payloadLength == 0) continue;
      for (TcpDeliveredBytes::Piece piece : NewPayload(id, outgoing, segment)) {
        Packets().Push(PacketOf(segment, id, outgoing, piece));
      }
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
  std::map<std::pair<uint32_t, bool>, TcpDeliveredBytes> delivered_;  // by (connection, outgoing)
  Clock::time_point readAt_{};
  uint64_t readTime_ = 0;  // file time of the last table read
  LiveConnectionCapture capture_;  // last: its thread stops before the rest goes
};

}  // namespace

std::unique_ptr<ConnectionTracker> CreateLiveConnections() { return std::make_unique<LiveConnections>(); }

}  // namespace zv::driver

// Connection listeners, the monitor thread, and the connection packets it delivers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_monitor_thread.h"
#include "engine/connections/connection_packet.h"
#include "engine/dissection/host_interface.h"
#include "tests/engine/connections/connection_collector.h"
#include "tests/engine/connections/connection_fixture.h"

namespace {

// A listener that takes no action, used where only registering and unregistering matter.
int IgnorePacket(void*, CAPTURE_CONNECTION_PACKET*) { return 0; }

class ConnectionListeners : public ConnectionEngineTest {};

TEST_F(ConnectionListeners, MonitoringAnApplicationDeliversItsPacketsInOrder) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  ConnectionCollector collector;
  ASSERT_EQ(Listen(ConnectionCollector::OnPacket, &collector), PS_SUCCESS);
  // Monitoring the owner path of connection 101 makes that connection's three scripted packet
  // lines arrive, in script order.
  ASSERT_EQ(PsMonitorApplication("/usr/bin/browser", true), PS_SUCCESS);
  ASSERT_TRUE(collector.WaitFor(3));
  ASSERT_EQ(PsUnregisterConnectionListener(ConnectionCollector::OnPacket), PS_SUCCESS);  // the thread has ended
  std::vector<CAPTURE_CONNECTION_PACKET*> packets = collector.Packets();
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(PayloadText(packets[0]), "GET");
  EXPECT_EQ(PayloadText(packets[1]), "HTTP");
  EXPECT_EQ(PayloadText(packets[2]), "/");
  for (CAPTURE_CONNECTION_PACKET* packet : packets) {
    // Connection packets carry no adapter.
    EXPECT_EQ(packet->Adapter, nullptr);
    EXPECT_EQ(packet->ReferenceCount, 1);  // the collector's; the thread let go of its own
    EXPECT_EQ(packet->Header.MediumType, static_cast<DWORD>(ZV_MEDIUM_CONNECTION_TCP));
    EXPECT_EQ(ConnectionApplicationPath(packet), "/usr/bin/browser");
    ZV_CONNECTION_RECORD record = ConnectionRecordOf(packet);
    EXPECT_EQ(record.ConnectionId, 101u);
    // Captured length is 32 bytes plus the record's path length plus the payload; for the first
    // packet, 3 payload bytes give 35 plus the path length.
    EXPECT_EQ(packet->Header.CapturedLength, 32 + record.PathLength + ConnectionPayloadLength(packet));
  }
  // Direction follows the script's out and in markers.
  EXPECT_EQ(ConnectionRecordOf(packets[0]).Direction, static_cast<DWORD>(ZV_DIRECTION_OUTGOING));
  EXPECT_EQ(ConnectionRecordOf(packets[1]).Direction, static_cast<DWORD>(ZV_DIRECTION_INCOMING));
}

// The monitor thread starts with the first listener and keeps running while any remain. It stops
// when the last one leaves and starts again at the next registration.
TEST_F(ConnectionListeners, OneThreadServesEveryListenerUntilTheLastLeaves) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  ConnectionCollector first;
  ConnectionCollector second;
  EXPECT_FALSE(ConnectionMonitorRunning());
  ASSERT_EQ(PsRegisterConnectionListener(ConnectionCollector::OnPacket, &first), PS_SUCCESS);
  EXPECT_TRUE(ConnectionMonitorRunning());
  ASSERT_EQ(PsRegisterConnectionListener(IgnorePacket, nullptr), PS_SUCCESS);
  EXPECT_EQ(PsUnregisterConnectionListener(IgnorePacket), PS_SUCCESS);
  EXPECT_TRUE(ConnectionMonitorRunning());
  // Listeners are removed by callback, so a second removal of IgnorePacket finds nothing and
  // fails.
  EXPECT_EQ(PsUnregisterConnectionListener(IgnorePacket), PS_FAILURE);
  ASSERT_EQ(PsMonitorConnection(103, true), PS_SUCCESS);
  ASSERT_TRUE(first.WaitFor(1));
  // first was registered directly rather than through Listen, so it is removed here and TearDown
  // will not try again. second goes through Listen, so TearDown removes it.
  EXPECT_EQ(PsUnregisterConnectionListener(ConnectionCollector::OnPacket), PS_SUCCESS);
  EXPECT_FALSE(ConnectionMonitorRunning());
  // A new first listener starts the thread again.
  ASSERT_EQ(Listen(ConnectionCollector::OnPacket, &second), PS_SUCCESS);
  EXPECT_TRUE(ConnectionMonitorRunning());
}

TEST_F(ConnectionListeners, EveryListenerGetsEachPacketInRegistrationOrder) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  ConnectionCollector collector;
  // Only captureless lambdas convert to the callback pointer type, so the record of calls lives in
  // a static and is cleared at the start of each run.
  static std::vector<std::string> order;
  order.clear();
  auto first = [](void* collector, CAPTURE_CONNECTION_PACKET* packet) {
    order.push_back("first");
    return ConnectionCollector::OnPacket(collector, packet);
  };
  auto second = [](void*, CAPTURE_CONNECTION_PACKET*) {
    order.push_back("second");
    return 0;
  };
  ASSERT_EQ(Listen(first, &collector), PS_SUCCESS);
  ASSERT_EQ(Listen(second, nullptr), PS_SUCCESS);
  ASSERT_EQ(PsMonitorConnection(103, true), PS_SUCCESS);
  ASSERT_TRUE(collector.WaitFor(1));
  // Both are removed by hand, which stops the thread before order is read. listening_ is cleared
  // so TearDown does not remove them a second time.
  PsUnregisterConnectionListener(first);
  PsUnregisterConnectionListener(second);
  listening_.clear();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ConnectionListeners, RegisteringNeedsTheDriverAndACallback) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  // A null callback is refused as a bad parameter while the driver is open; once the driver is
  // closed, registration reports not initialized.
  EXPECT_EQ(PsRegisterConnectionListener(nullptr, nullptr), PS_INVALID_PARAMETER);
  PsCloseDriver();
  EXPECT_EQ(PsRegisterConnectionListener(IgnorePacket, nullptr), PS_NOT_INITIALIZED);
}

TEST_F(ConnectionListeners, DecodersReachTheListenersThroughTheHostInterface) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  PROTOCOL_ANALYST_HOST* host = HostInterface();
  ASSERT_NE(host->PsRegisterConnectionListener, nullptr);
  ASSERT_NE(host->PsUnregisterConnectionListener, nullptr);
  ASSERT_NE(host->PsReferenceConnectionPacket, nullptr);
  ASSERT_NE(host->PsDereferenceConnectionPacket, nullptr);
  ConnectionCollector collector;
  ASSERT_EQ(host->PsRegisterConnectionListener(ConnectionCollector::OnPacket, &collector), PS_SUCCESS);
  ASSERT_EQ(PsMonitorConnection(103, true), PS_SUCCESS);
  ASSERT_TRUE(collector.WaitFor(1));
  EXPECT_EQ(host->PsUnregisterConnectionListener(ConnectionCollector::OnPacket), PS_SUCCESS);
  EXPECT_EQ(host->PsUnregisterConnectionListener(ConnectionCollector::OnPacket), PS_FAILURE);
  CAPTURE_CONNECTION_PACKET* packet = collector.Packets()[0];
  // Referencing returns the new count: the collector's 1 plus this one makes 2, and dereferencing
  // brings it back to 1.
  EXPECT_EQ(host->PsReferenceConnectionPacket(packet), 2);
  EXPECT_EQ(host->PsDereferenceConnectionPacket(packet), 1);
}

// A read buffer of records built by hand.
class ReadBuffer {
 public:
  // Appends a record; returns its offset.
  size_t Add(const std::string& path, const std::string& payload, DWORD pathLengthOverride = UINT32_MAX) {
    size_t offset = bytes_.size();
    // Value-initialised, so the four bytes that Chain can overwrite start at 0.
    ZV_CONNECTION_PACKET_HEAD head{};
    // The path length counts the terminating NUL, so "/a" has a path length of 3.
    DWORD pathLength = static_cast<DWORD>(path.size() + 1);
    head.Capture.MediumType = ZV_MEDIUM_CONNECTION_UDP;
    // Captured length covers the path with its NUL plus the payload, not the head; for "/a" and
    // "one" it is 6.
    head.Capture.CapturedLength = static_cast<DWORD>(pathLength + payload.size());
    // UINT32_MAX marks no override; any other value is written as the path length even if it runs
    // past the record.
    head.Connection.PathLength = pathLengthOverride != UINT32_MAX ? pathLengthOverride : pathLength;
    bytes_.resize(offset + sizeof head);
    std::memcpy(bytes_.data() + offset, &head, sizeof head);
    // Copies the path together with its terminating NUL.
    bytes_.insert(bytes_.end(), path.c_str(), path.c_str() + pathLength);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return offset;
  }
  void Chain(size_t from, DWORD next) {
    // Writes next over the first four bytes of the head's Connection part, which the walk reads as
    // the offset of the following record.
    std::memcpy(bytes_.data() + from + offsetof(ZV_CONNECTION_PACKET_HEAD, Connection), &next, sizeof next);
  }
  std::vector<BYTE>& Bytes() { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

// Each test starts the driver and listens with collector_ so that packets made from the hand-built
// records reach it.
class ConnectionRecords : public ConnectionEngineTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
    ASSERT_EQ(Listen(ConnectionCollector::OnPacket, &collector_), PS_SUCCESS);
  }
  // The tests read Payloads right after DeliverConnectionRecords with no WaitFor, so they rely on
  // delivery to listeners finishing within that call.
  std::vector<std::string> Payloads() {
    std::vector<std::string> texts;
    for (CAPTURE_CONNECTION_PACKET* packet : collector_.Packets()) texts.push_back(PayloadText(packet));
    return texts;
  }
  ConnectionCollector collector_;
};

TEST_F(ConnectionRecords, ThreeChainedRecordsBecomeThreePacketsInBufferOrder) {
  ReadBuffer buffer;
  size_t first = buffer.Add("/a", "one");
  size_t second = buffer.Add("/a", "two");
  size_t third = buffer.Add("/a", "three");
  buffer.Add("/a", "never reached");
  // Nothing chains to the fourth record: the third's next offset stays 0, which ends the walk
  // after 3 records.
  buffer.Chain(first, static_cast<DWORD>(second));
  buffer.Chain(second, static_cast<DWORD>(third));
  EXPECT_EQ(DeliverConnectionRecords(buffer.Bytes().data(), buffer.Bytes().size()), 3u);
  EXPECT_EQ(Payloads(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(ConnectionRecords, HostileChainsAndLengthsEndTheWalkWithoutReadingPastTheBuffer) {
  ReadBuffer buffer;
  size_t first = buffer.Add("/a", "one");
  // Its path length of 1000 runs past the record, so it yields no packet, but its next offset is
  // still followed to the third.
  size_t second = buffer.Add("/a", "two", 1000);  // path longer than the record: dropped
  size_t third = buffer.Add("/a", "three");
  buffer.Chain(first, static_cast<DWORD>(second));
  buffer.Chain(second, static_cast<DWORD>(third));
  buffer.Chain(third, static_cast<DWORD>(first));  // backwards: the walk ends
  EXPECT_EQ(DeliverConnectionRecords(buffer.Bytes().data(), buffer.Bytes().size()), 2u);
  EXPECT_EQ(Payloads(), (std::vector<std::string>{"one", "three"}));

  // A record whose captured length runs past the bytes read makes no packet.
  ReadBuffer cut;
  cut.Add("/a", "four");
  // Dropping the last 2 bytes leaves the record's captured length running past the bytes given.
  std::vector<BYTE> bytes(cut.Bytes().begin(), cut.Bytes().end() - 2);
  EXPECT_EQ(DeliverConnectionRecords(bytes.data(), bytes.size()), 0u);
  // A next offset beyond the bytes read ends the walk after its record.
  ReadBuffer beyond;
  beyond.Add("/a", "five");
  // Offset 100000 lies past the buffer, so the walk stops after delivering this one record.
  beyond.Chain(0, 100000);
  EXPECT_EQ(DeliverConnectionRecords(beyond.Bytes().data(), beyond.Bytes().size()), 1u);
}

}  // namespace

// The connection monitor on the live driver, inside a network namespace the test makes:
// the test's own sockets in the table with their owner, closing one, and monitoring the
// test program. Needs root; skipped otherwise.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <climits>
#include <string>

#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_owner.h"
#include "engine/connections/connection_packet.h"
#include "engine/connections/connection_table.h"
#include "engine/core/engine_state.h"
#include "engine/startup/engine_startup.h"
#include "platform/driver/capture_driver.h"
#include "tests/engine/capture/network_namespace.h"
#include "tests/engine/connections/connection_collector.h"
#include "tests/engine/connections/connection_fixture.h"
#include "tests/engine/connections/loopback_pair.h"

namespace {

constexpr uint16_t kPort = 47011;

std::string SelfPath() {
  char path[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

class LiveConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to create a network namespace; run as root";
    unsetenv("ZELVORAN_DRIVER");
    zv::driver::ResetDriverForTesting();
    std::string error;
    ASSERT_TRUE(namespace_.Create(&error)) << error;
    if (!EngineReady()) {
      ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    }
    ASSERT_EQ(PsOpenDriver(), PS_SUCCESS);
    ASSERT_TRUE(pair_.Open(kPort, &error)) << error;
  }

  void TearDown() override {
    PsUnregisterConnectionListener(ConnectionCollector::OnPacket);
    PsCloseDriver();
    zv::driver::ResetDriverForTesting();
  }

  // The entry whose local port is `local` and remote port `remote` (host order).
  static const HOOKPROC_NETWORKCONNECTION* Find(const std::vector<HOOKPROC_NETWORKCONNECTION>& table, uint16_t local,
                                                uint16_t remote) {
    for (const HOOKPROC_NETWORKCONNECTION& entry : table) {
      if (entry.Kind == ZV_CONNECTION_TCP && ntohs(entry.LocalPort) == local && ntohs(entry.RemotePort) == remote) {
        return &entry;
      }
    }
    return nullptr;
  }

  static std::vector<HOOKPROC_NETWORKCONNECTION> Tidied() {
    std::vector<HOOKPROC_NETWORKCONNECTION> table = ReadConnectionTable();
    PsTidyConnections(table.data(), static_cast<DWORD>(table.size()));
    return table;
  }

  TestNetworkNamespace namespace_;
  LoopbackPair pair_;
};

TEST_F(LiveConnections, TheTestsSocketsAreListedWithTheirOwnerAndStates) {
  std::vector<HOOKPROC_NETWORKCONNECTION> table = Tidied();
  const HOOKPROC_NETWORKCONNECTION* listener = Find(table, kPort, 0);
  const HOOKPROC_NETWORKCONNECTION* client = Find(table, pair_.ClientPort(), kPort);
  const HOOKPROC_NETWORKCONNECTION* server = Find(table, kPort, pair_.ClientPort());
  ASSERT_NE(listener, nullptr);
  ASSERT_NE(client, nullptr);
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(+listener->State, ZV_TCP_STATE_LISTENING);
  EXPECT_EQ(+client->State, ZV_TCP_STATE_ESTABLISHED);
  EXPECT_EQ(+server->State, ZV_TCP_STATE_ESTABLISHED);
  EXPECT_EQ(+listener->EndpointKey, +server->EndpointKey);  // one local endpoint
  EXPECT_EQ(+client->LocalAddress, inet_addr("127.0.0.1"));
  EXPECT_EQ(+client->ProcessId, static_cast<DWORD>(getpid()));
  std::string owner;
  ASSERT_EQ(PsGetConnectionOwnerName(*client, &owner), PS_SUCCESS);
  EXPECT_EQ(owner, SelfPath());
  // Ids stay with their sockets from one read to the next.
  std::vector<HOOKPROC_NETWORKCONNECTION> again = Tidied();
  const HOOKPROC_NETWORKCONNECTION* clientAgain = Find(again, pair_.ClientPort(), kPort);
  ASSERT_NE(clientAgain, nullptr);
  EXPECT_EQ(+clientAgain->ConnectionId, +client->ConnectionId);
}

TEST_F(LiveConnections, ClosingAConnectionResetsItForThePeer) {
  std::vector<HOOKPROC_NETWORKCONNECTION> table = Tidied();
  const HOOKPROC_NETWORKCONNECTION* client = Find(table, pair_.ClientPort(), kPort);
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(PsCloseConnection(client->ConnectionId), PS_SUCCESS);
  int failure = 0;
  std::string read = pair_.ReadAtServer(1, &failure);
  EXPECT_TRUE(read.empty());
  EXPECT_EQ(failure, ECONNRESET) << "the peer's read ends with a reset";
  EXPECT_EQ(Find(Tidied(), pair_.ClientPort(), kPort), nullptr);
}

TEST_F(LiveConnections, MonitoringTheTestProgramDeliversEveryPayloadByteInOrder) {
  ConnectionCollector collector;
  ASSERT_EQ(PsRegisterConnectionListener(ConnectionCollector::OnPacket, &collector), PS_SUCCESS);
  Tidied();
  ASSERT_EQ(PsMonitorApplication(SelfPath(), true), PS_SUCCESS);
  bool monitored = false;
  ASSERT_EQ(PsQueryApplicationMonitored(SelfPath(), &monitored), PS_SUCCESS);
  EXPECT_TRUE(monitored);
  std::string sent;
  for (int k = 0; k < 2000; ++k) sent += "chunk " + std::to_string(k) + " of the monitored stream;";
  ASSERT_TRUE(pair_.SendFromClient(sent));
  int failure = 0;
  ASSERT_EQ(pair_.ReadAtServer(sent.size(), &failure), sent);
  // Both ends are the test's: each byte comes once outgoing (client) and once incoming (server).
  std::string outgoing;
  std::string incoming;
  for (int wait = 0; wait < 300 && (outgoing.size() < sent.size() || incoming.size() < sent.size()); ++wait) {
    collector.WaitFor(1, std::chrono::milliseconds(100));
    outgoing.clear();
    incoming.clear();
    for (CAPTURE_CONNECTION_PACKET* packet : collector.Packets()) {
      ZV_CONNECTION_RECORD record = ConnectionRecordOf(packet);
      EXPECT_EQ(ConnectionApplicationPath(packet), SelfPath());
      EXPECT_EQ(record.ProcessId, static_cast<DWORD>(getpid()));
      bool fromClient = ntohs(record.LocalPort) == pair_.ClientPort();
      (record.Direction == ZV_DIRECTION_OUTGOING && fromClient ? outgoing : incoming) += PayloadText(packet);
    }
  }
  EXPECT_EQ(outgoing.size(), sent.size());
  EXPECT_TRUE(outgoing == sent) << "the client's outgoing bytes, complete and in order";
  EXPECT_TRUE(incoming == sent) << "the server's incoming bytes, complete and in order";
  ASSERT_EQ(PsMonitorApplication(SelfPath(), false), PS_SUCCESS);
}

// A child of the test (the same executable) connects to the test's listener, sends, closes
// and ends. Its bytes are attributed to it even though the capture thread reads them when
// its socket is already gone from the kernel's table.
TEST_F(LiveConnections, AMonitoredApplicationThatExitsStillHasItsBytesDelivered) {
  ConnectionCollector collector;
  ASSERT_EQ(PsRegisterConnectionListener(ConnectionCollector::OnPacket, &collector), PS_SUCCESS);
  ASSERT_EQ(PsMonitorApplication(SelfPath(), true), PS_SUCCESS);
  const std::string sent = "the last words of a program that ends at once";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(1);
    usleep(200 * 1000);  // the connection is attributed while the child lives
    bool whole = send(client, sent.data(), sent.size(), 0) == static_cast<ssize_t>(sent.size());
    close(client);
    _exit(whole ? 0 : 1);
  }
  int server = accept(pair_.Listener(), nullptr, nullptr);
  ASSERT_GE(server, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child is gone; its socket is gone from the table too.
  ASSERT_EQ(PsMonitorApplication(SelfPath(), false), PS_SUCCESS);  // hands over what was captured
  collector.WaitFor(2);  // the child's outgoing copy and the server's incoming one
  std::string outgoing;
  for (CAPTURE_CONNECTION_PACKET* packet : collector.Packets()) {
    ZV_CONNECTION_RECORD record = ConnectionRecordOf(packet);
    if (record.Direction == ZV_DIRECTION_OUTGOING && record.ProcessId == static_cast<DWORD>(child)) {
      outgoing += PayloadText(packet);
    }
  }
  EXPECT_EQ(outgoing, sent);
  close(server);
}

}  // namespace

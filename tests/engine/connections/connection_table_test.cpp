// Reading the connection table, tidying it, and the requests that change it.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_table.h"
#include "platform/driver/driver_observation.h"
#include "tests/engine/connections/connection_fixture.h"

namespace {

// Ports go in network order, as in the driver's records, which the live test reads back with
// ntohs. A null remote leaves the address at 0, which marks a bare local endpoint.
HOOKPROC_NETWORKCONNECTION Tcp(DWORD key, const char* remote, WORD remotePort, LONG state) {
  HOOKPROC_NETWORKCONNECTION entry{};
  entry.Kind = ZV_CONNECTION_TCP;
  entry.EndpointKey = key;
  entry.RemoteAddress = remote != nullptr ? inet_addr(remote) : 0;
  entry.RemotePort = htons(remotePort);
  entry.State = state;
  return entry;
}

struct TidyCase {
  const char* name;
  std::vector<HOOKPROC_NETWORKCONNECTION> entries;
  // These are the states expected after tidying, in the same order as the entries.
  std::vector<LONG> states;  // after tidying
};

// gtest uses this to print a parameter, so each failure shows the case's name instead of a byte
// dump.
void PrintTo(const TidyCase& value, std::ostream* out) { *out << value.name; }

class Tidying : public ::testing::TestWithParam<TidyCase> {};

// The cases show these rules. For each nonzero TCP endpoint key, the first entry with neither a
// remote address nor a remote port becomes state 1 (listening), and later such entries become -1
// (hidden). Entries with a remote side keep their state. Key 0 and UDP entries are not touched.
TEST_P(Tidying, MarksListenersAndHidesDuplicateEndpoints) {
  std::vector<HOOKPROC_NETWORKCONNECTION> entries = GetParam().entries;
  EXPECT_EQ(PsTidyConnections(entries.data(), static_cast<DWORD>(entries.size())), PS_SUCCESS);
  std::vector<LONG> states;
  for (const HOOKPROC_NETWORKCONNECTION& entry : entries) states.push_back(entry.State);
  EXPECT_EQ(states, GetParam().states);
}

// Example: in ListenerRepresentsLaterBareEndpoints, the connection keeps 4, the first bare
// endpoint with key 7 becomes 1, and the second becomes -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tidying,
    ::testing::Values(
        TidyCase{"ConnectionThenBareEndpoint", {Tcp(7, "10.0.0.1", 80, 4), Tcp(7, nullptr, 0, 0)}, {4, 1}},
        TidyCase{"TwoBareEndpoints", {Tcp(9, nullptr, 0, 0), Tcp(9, nullptr, 0, 0)}, {1, -1}},
        TidyCase{"BareEndpointThenConnection", {Tcp(5, nullptr, 0, 0), Tcp(5, "10.0.0.1", 80, 4)}, {1, 4}},
        TidyCase{"ListenerRepresentsLaterBareEndpoints",
                 {Tcp(7, "10.0.0.1", 80, 4), Tcp(7, nullptr, 0, 0), Tcp(7, nullptr, 0, 0)}, {4, 1, -1}},
        TidyCase{"KeyZeroIsLeftAlone", {Tcp(0, nullptr, 0, 0), Tcp(0, nullptr, 0, 0)}, {0, 0}},
        TidyCase{"RemotePortAloneMakesAConnection", {Tcp(3, nullptr, 80, 0), Tcp(3, nullptr, 0, 0)}, {0, 1}},
        TidyCase{"UdpIsLeftAlone", [] {
                   HOOKPROC_NETWORKCONNECTION udp = Tcp(4, nullptr, 0, 0);
                   udp.Kind = ZV_CONNECTION_UDP;
                   return std::vector<HOOKPROC_NETWORKCONNECTION>{udp, udp};
                 }(),
                 {0, 0}}));

class ConnectionTable : public ConnectionEngineTest {};

// A null buffer asks only for the count. A read with a buffer copies at most the number asked for
// and leaves the count as it was.
TEST_F(ConnectionTable, CountThenEntriesAsTheDriverListsThem) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  DWORD count = 0;
  DWORD value1 = 7;
  DWORD value2 = 7;
  // value1 and value2 start at 7 so that the call can be seen writing value1; value2 is passed but
  // not checked.
  ASSERT_EQ(PsGetConnections(nullptr, &count, &value1, &value2), PS_SUCCESS);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(value1, 0u);
  std::vector<HOOKPROC_NETWORKCONNECTION> entries(2);
  DWORD asked = 2;
  ASSERT_EQ(PsGetConnections(entries.data(), &asked, nullptr, nullptr), PS_SUCCESS);
  EXPECT_EQ(asked, 2u);  // unchanged; only two copied
  EXPECT_EQ(+entries[0].ConnectionId, 101u);
  EXPECT_EQ(+entries[1].ConnectionId, 102u);
  PsTidyConnections(entries.data(), 2);
  EXPECT_EQ(+entries[1].State, ZV_TCP_STATE_LISTENING);
}

// Querying the count of an empty table succeeds with 0, but a read into a buffer with nothing to
// copy returns PS_FAILURE.
TEST_F(ConnectionTable, AnEmptyTableGivesCountZeroAndAReadOfItFails) {
  ASSERT_EQ(StartDriver("driver-mode 0\n"), PS_SUCCESS);
  DWORD count = 5;
  ASSERT_EQ(PsGetConnections(nullptr, &count, nullptr, nullptr), PS_SUCCESS);
  EXPECT_EQ(count, 0u);
  HOOKPROC_NETWORKCONNECTION entry{};
  count = 1;
  EXPECT_EQ(PsGetConnections(&entry, &count, nullptr, nullptr), PS_FAILURE);
}

// The driver is closed after it was started, so each call must check for an open driver and not
// only for a started engine.
TEST_F(ConnectionTable, EveryOperationNeedsTheDriver) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  PsCloseDriver();
  DWORD count = 0;
  bool monitored = false;
  EXPECT_EQ(PsGetConnections(nullptr, &count, nullptr, nullptr), PS_NOT_INITIALIZED);
  EXPECT_EQ(PsCloseConnection(101), PS_NOT_INITIALIZED);
  EXPECT_EQ(PsMonitorConnection(101, true), PS_NOT_INITIALIZED);
  EXPECT_EQ(PsMonitorApplication("/usr/bin/browser", true), PS_NOT_INITIALIZED);
  EXPECT_EQ(PsQueryApplicationMonitored("/usr/bin/browser", &monitored), PS_NOT_INITIALIZED);
}

// Closing 101 removes it from the next read, leaving 102 and 103 in that order. Marking 103 as
// monitored shows in its Monitored field until it is turned off again.
TEST_F(ConnectionTable, ClosingAndMonitoringShowInTheNextRead) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  EXPECT_EQ(PsMonitorConnection(103, true), PS_SUCCESS);
  EXPECT_EQ(PsCloseConnection(101), PS_SUCCESS);
  EXPECT_EQ(PsCloseConnection(103), PS_SUCCESS);  // refused by the driver; not reported
  std::vector<HOOKPROC_NETWORKCONNECTION> table = ReadConnectionTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(+table[0].ConnectionId, 102u);
  EXPECT_EQ(+table[1].Monitored, 1);
  // The driver log holds only the close it accepted, so the refused close of 103 appears nowhere
  // but in the table.
  EXPECT_EQ(zv::driver::EmulatedClosedConnections(), std::vector<uint32_t>{101});
  EXPECT_EQ(PsMonitorConnection(103, false), PS_SUCCESS);
  EXPECT_EQ(+ReadConnectionTable()[1].Monitored, 0);
}

// Before the path is marked the query answers false; after it, entries 0 and 1 carry the mark and
// entry 2 does not.
TEST_F(ConnectionTable, ApplicationMonitoringIsAskedByPath) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  bool monitored = true;
  ASSERT_EQ(PsQueryApplicationMonitored("/usr/bin/browser", &monitored), PS_SUCCESS);
  EXPECT_FALSE(monitored);
  ASSERT_EQ(PsMonitorApplication("/usr/bin/browser", true), PS_SUCCESS);
  ASSERT_EQ(PsQueryApplicationMonitored("/usr/bin/browser", &monitored), PS_SUCCESS);
  EXPECT_TRUE(monitored);
  std::vector<HOOKPROC_NETWORKCONNECTION> table = ReadConnectionTable();
  EXPECT_EQ(+table[0].Monitored, 1);
  EXPECT_EQ(+table[1].Monitored, 1);
  EXPECT_EQ(+table[2].Monitored, 0);
}

// The log holds each request's code and its raw input bytes, so these checks pin the byte layout
// that the driver receives.
TEST_F(ConnectionTable, MonitorRequestsCarryTheirDocumentedInputs) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  zv::driver::ClearEmulatedRequestLog();
  PsMonitorConnection(101, true);
  PsMonitorApplication("/a", false);
  std::vector<zv::driver::LoggedRequest> log = zv::driver::EmulatedRequestLog();
  ASSERT_EQ(log.size(), 2u);
  // The connection id and the flag each take four bytes, low byte first: 101 then 1.
  EXPECT_EQ(log[0].code, 0x80002418u);
  EXPECT_EQ(log[0].input, (std::vector<uint8_t>{101, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(log[1].code, 0x80002410u);
  EXPECT_EQ(log[1].input, (std::vector<uint8_t>{0, 0, 0, 0, '/', 'a', 0}));  // path length + 5 bytes
}

// Ending process 1200 drops both of its entries at the next read, and 103 is the only one left.
TEST_F(ConnectionTable, AProcessThatExitsLeavesTheTableAtTheNextRead) {
  ASSERT_EQ(StartDriver(kBrowserAndResolver), PS_SUCCESS);
  ASSERT_EQ(ReadConnectionTable().size(), 3u);
  ASSERT_TRUE(zv::driver::EndEmulatedProcess(1200));
  std::vector<HOOKPROC_NETWORKCONNECTION> table = ReadConnectionTable();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(+table[0].ConnectionId, 103u);
}

}  // namespace

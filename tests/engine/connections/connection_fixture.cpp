/*
 * Supplies the script the connection tests hand the emulated driver, and a fixture whose TearDown
 * unregisters each listener registered through Listen before the base TearDown runs.
 * ReadConnectionTable asks PsGetConnections for the count first, then fills a buffer of that size.
 */
#include "tests/engine/connections/connection_fixture.h"

#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_table.h"

const char* const kBrowserAndResolver = R"(
connection 101
  kind tcp
  local 10.0.0.5:1025
  remote 10.0.0.1:80
  state 4
  pid 1200
  process browser
  owner /usr/bin/browser
  key 7
  packet out 47 45 54
  packet in 48 54 54 50
  packet out 2f

connection 102
  kind tcp
  local 0.0.0.0:1025
  state 0
  pid 1200
  process browser
  owner /usr/bin/browser
  key 7

connection 103
  kind udp
  local 0.0.0.0:53
  pid 1300
  process resolver
  packet in 01 02
)";

void ConnectionEngineTest::TearDown() {
  for (PS_CONNECTION_CALLBACK callback : listening_) PsUnregisterConnectionListener(callback);
  EmulatedEngineTest::TearDown();
}

int ConnectionEngineTest::Listen(PS_CONNECTION_CALLBACK callback, void* userData) {
  int status = PsRegisterConnectionListener(callback, userData);
  // Only successful registrations are remembered, so TearDown never unregisters a callback that
  // was refused.
  if (status == PS_SUCCESS) listening_.push_back(callback);
  return status;
}

std::vector<HOOKPROC_NETWORKCONNECTION> ReadConnectionTable() {
  DWORD count = 0;
  if (PsGetConnections(nullptr, &count, nullptr, nullptr) != PS_SUCCESS) return {};
  std::vector<HOOKPROC_NETWORKCONNECTION> entries(count);
  // A count of 0 returns an empty table without making the second call.
  if (count == 0 || PsGetConnections(entries.data(), &count, nullptr, nullptr) != PS_SUCCESS) return {};
  return entries;
}

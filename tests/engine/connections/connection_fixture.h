// The engine on an emulated driver whose connection table and connection packets are
// described by the test.
#pragma once

#include <string>
#include <vector>

#include "platform/driver/connection_records.h"
#include "tests/engine/capture/emulated_engine_fixture.h"

class ConnectionEngineTest : public EmulatedEngineTest {
 protected:
  // Unregisters the listeners a test registered through Listen, then as the base.
  void TearDown() override;

  // Registers a listener and remembers it for TearDown.
  int Listen(PS_CONNECTION_CALLBACK callback, void* userData);

  std::vector<PS_CONNECTION_CALLBACK> listening_;
};

// The table as a refresh reads it: count, then entries. Empty when a read fails.
std::vector<HOOKPROC_NETWORKCONNECTION> ReadConnectionTable();

// "connection <id>" blocks: a browser with an established connection and its listener
// (key 7) and scripted packets, and a resolver's UDP binding.
extern const char* const kBrowserAndResolver;

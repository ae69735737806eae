// In-process protocols for the rule and profile tests: registered through the host's own
// PsRegisterProtocol with the names and child lists of the delivered decoders, and, for
// "ETHERNET" and "IP", a filter table and switch answering the protocol-level queries
// 132 to 136 as the decoder framework does.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

namespace zv::test {

struct TestProtocolSpec {
  std::string name;
  std::vector<std::string> children;  // looked up by name at bind time
  bool keepsFilterTable = false;
};

// The delivered decoders' protocols in their registration order, with their child lists.
std::vector<TestProtocolSpec> DeliveredProtocolSpecs();

// Starts the engine, registers the protocols, binds them and builds the protocol tree.
void StartEngineWithProtocols(const std::vector<TestProtocolSpec>& specs);

// The registered protocol of that name (fails the test when there is none).
PROTOCOL_HANDLE Protocol(const char* name);
// Handles of the names, in order.
std::vector<PROTOCOL_HANDLE> Path(std::initializer_list<const char*> names);

// The filter table and switch a protocol keeps.
struct TestFilterState {
  std::vector<ZV_ETHERNET_FILTER> table;
  DWORD enabled = 0;
};
TestFilterState& FilterState(const char* name);

}  // namespace zv::test

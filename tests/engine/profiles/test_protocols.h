// In-process protocols for the rule and profile tests and the profile fuzzer: registered
// through the host's own PsRegisterProtocol with the names and child lists of the
// delivered decoders, and, for "ETHERNET" and "IP", a filter table and switch answering
// the protocol-level queries 132 to 136 as the decoder framework does.
#pragma once

#include <string>
#include <vector>

#include "sdk/zvsdk.h"

namespace zv::test {

struct TestProtocolTraits {
  std::string name;
  std::vector<std::string> children;  // looked up by name at bind time
  bool keepsFilterTable = false;
  // Decodes every frame as a 14-byte header without a child; its summary query fails
  // with summaryStatus (PS_UNSUPPORTED_QUERY when it has none to give).
  bool decodesFrames = false;
  int summaryStatus = PS_UNSUPPORTED_QUERY;
};

// The delivered decoders' protocols in their registration order, with their child lists.
std::vector<TestProtocolTraits> DeliveredProtocolTraits();

// Registers the protocols (the engine must be up), binds them and builds the protocol
// tree. The name of the first protocol that could not be registered, or empty.
std::string RegisterTestProtocols(const std::vector<TestProtocolTraits>& traits);

// The filter table and switch a protocol keeps; empty for a protocol without one.
struct TestFilterState {
  std::vector<ZV_ETHERNET_FILTER> table;
  DWORD enabled = 0;
};
TestFilterState* FindFilterState(const std::string& name);

}  // namespace zv::test

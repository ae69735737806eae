// Test helpers over the in-process protocols of test_protocols.h.
#pragma once

#include <initializer_list>
#include <vector>

#include "sdk/zvsdk.h"
#include "tests/engine/profiles/test_protocols.h"

namespace zv::test {

// Starts the engine and registers the protocols (fails the test when that fails).
void StartEngineWithProtocols(const std::vector<TestProtocolTraits>& traits);

// The registered protocol of that name (fails the test when there is none).
PROTOCOL_HANDLE Protocol(const char* name);
// Handles of the names, in order.
std::vector<PROTOCOL_HANDLE> Path(std::initializer_list<const char*> names);

// The filter state of a protocol that keeps one (fails the test for others).
TestFilterState& FilterState(const char* name);

}  // namespace zv::test

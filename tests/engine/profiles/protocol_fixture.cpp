/*
 * Test helpers that start the engine and register the test protocols, turn protocol names into
 * handles and paths, and reach a protocol's filter state. Problems are reported through gtest
 * failures rather than errors: Protocol then yields a null handle, and FilterState falls back to
 * one shared static object.
 */
#include "tests/engine/profiles/protocol_fixture.h"

#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/startup/engine_startup.h"

namespace zv::test {

void StartEngineWithProtocols(const std::vector<TestProtocolTraits>& traits) {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  ASSERT_EQ(RegisterTestProtocols(traits), "") << "could not be registered";
}

PROTOCOL_HANDLE Protocol(const char* name) {
  PROTOCOL_HANDLE handle = nullptr;
  EXPECT_EQ(PsFindProtocol(&handle, name), PS_SUCCESS) << name;
  return handle;
}

std::vector<PROTOCOL_HANDLE> Path(std::initializer_list<const char*> names) {
  std::vector<PROTOCOL_HANDLE> path;
  for (const char* name : names) path.push_back(Protocol(name));
  return path;
}

TestFilterState& FilterState(const char* name) {
  TestFilterState* state = FindFilterState(name);
  if (state != nullptr) return *state;
  ADD_FAILURE() << "no filter table in test protocol " << name;
  // The shared fallback lets every caller get a usable reference even after the failure is
  // recorded.
  static TestFilterState none;
  return none;
}

}  // namespace zv::test

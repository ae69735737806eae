// A test process with the engine started and the built decoder libraries loaded.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/startup/engine_startup.h"
#include "tests/support/analysis_helpers.h"

namespace zv::test {

class DeliveredDecoders : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(PsInitialize(), PS_SUCCESS);
    ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
    ethernet = FindHandle("ETHERNET");
    ASSERT_NE(ethernet, nullptr) << "ethdecode must be built into ../plugin/ethdecode/";
  }

  // Calls a protocol's QueryHandler.
  static int Ask(PROTOCOL_HANDLE protocol, void* context, DWORD code, const void* in, DWORD inLength, void* out,
                 DWORD outLength, DWORD* used) {
    return protocol->QueryHandler(context, code, in, inLength, out, outLength, used);
  }

  PROTOCOL_HANDLE ethernet = nullptr;
};

}  // namespace zv::test

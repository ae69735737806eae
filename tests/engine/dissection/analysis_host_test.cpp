// The host functions that serve a running analysis, and the device-request slot.
#include <gtest/gtest.h>

#include <thread>

#include "engine/capture/device_control.h"
#include "engine/core/engine_state.h"
#include "engine/dissection/analysis_host.h"
#include "engine/dissection/host_interface.h"
#include "engine/startup/engine_startup.h"

// Each call runs once, when the array is built, with no analysis slot set on this thread, so every
// one must fail, even those given null arguments.
TEST(AnalysisHost, OutsideAnAnalysisEverySlotAnswersOne) {
  ZV_CATPURE_DATA_PACKET* packet = nullptr;
  BYTE flags = 0;
  const BYTE address[6] = {};
  struct Call {
    const char* slot;
    int status;
  };
  const Call calls[] = {
      {"PsGetCurrentPacket", PsGetCurrentPacket(&packet)},
      {"PsSetPacketFlags", PsSetPacketFlags(1)},
      {"PsGetPacketFlags", PsGetPacketFlags(&flags)},
      {"PsAddProtocolPath", PsAddProtocolPath(nullptr, 14)},
      {"PsSetMacAddresses", PsSetMacAddresses(nullptr, address, address, 0)},
      {"PsSetIpAddresses", PsSetIpAddresses(nullptr, 1, 2, 0)},
      {"PsSetPorts", PsSetPorts(nullptr, 1, 2, 0)},
  };
  for (const Call& call : calls) EXPECT_EQ(call.status, PS_FAILURE) << call.slot;
  // For PsGetCurrentPacket a null output is checked before the slot is, so it gives
  // PS_INVALID_PARAMETER and not PS_FAILURE.
  EXPECT_EQ(PsGetCurrentPacket(nullptr), PS_INVALID_PARAMETER);
}

// Each call to PsAddProtocolPath records the running offset for its handle and then adds the
// length. The guard sets the slot for its scope and clears it on exit.
TEST(AnalysisHost, PathEntriesTakeTheRunningOffset) {
  PACKET_ANALYST_CONTEXT context;
  PROTOCOL_ANALYST_CHARACTERISTICS first{}, second{};
  {
    AnalysisSlotGuard slot(&context);
    EXPECT_EQ(CurrentAnalysis(), &context);
    EXPECT_EQ(PsAddProtocolPath(&first, 14), PS_SUCCESS);
    EXPECT_EQ(PsAddProtocolPath(&second, 20), PS_SUCCESS);
    EXPECT_EQ(PsAddProtocolPath(&second, 0), PS_SUCCESS);
    EXPECT_EQ(PsSetPacketFlags(7), PS_SUCCESS);
    BYTE flags = 0;
    EXPECT_EQ(PsGetPacketFlags(&flags), PS_SUCCESS);
    EXPECT_EQ(flags, 7);
  }
  EXPECT_EQ(CurrentAnalysis(), nullptr);
  EXPECT_EQ(context.PathProtocols, (std::vector<PROTOCOL_HANDLE>{&first, &second, &second}));
  // Worked out: first at 0, then 0+14 gives 14, then 14+20 gives 34; the final 0 adds nothing, so
  // Offset stays 34.
  EXPECT_EQ(context.PathOffsets, (std::vector<DWORD>{0, 14, 34}));
  EXPECT_EQ(context.Offset, 34u);
}

// The slot is kept per thread. Another thread sees no analysis, its call fails, and the context's
// flags stay 0.
TEST(AnalysisHost, TheSlotBelongsToOneThread) {
  PACKET_ANALYST_CONTEXT context;
  AnalysisSlotGuard slot(&context);
  int statusElsewhere = PS_SUCCESS;
  std::thread other([&] { statusElsewhere = PsSetPacketFlags(1); });
  other.join();
  EXPECT_EQ(statusElsewhere, PS_FAILURE);
  EXPECT_EQ(context.Flags, 0);
}

// The checks come in this order: engine started, then a non-null request whose Size equals the
// record's size, then an open capture driver.
TEST(DeviceControl, AnswersByEngineStateAndRecordSize) {
  ZV_DEVICE_REQUEST request{};
  request.Size = sizeof request;
  EXPECT_EQ(PsDeviceIoControl(&request), PS_NOT_INITIALIZED) << "before the engine starts";
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  EXPECT_EQ(PsDeviceIoControl(nullptr), PS_FAILURE);
  request.Size = sizeof request - 1;
  EXPECT_EQ(PsDeviceIoControl(&request), PS_FAILURE);
  request.Size = sizeof request;
  // The request passes the size check but no driver is open; Result is left at 0.
  EXPECT_EQ(PsDeviceIoControl(&request), PS_NOT_INITIALIZED) << "no capture driver is open";
  EXPECT_EQ(request.Result, 0u);
}

// Decoders reach the host only through this table, so it must point at the very functions tested
// above, which carry the same thread-slot checks.
TEST(HostInterface, ServesTheAnalysisSlots) {
  const PROTOCOL_ANALYST_HOST* host = HostInterface();
  EXPECT_EQ(host->PsGetCurrentPacket, &PsGetCurrentPacket);
  EXPECT_EQ(host->PsSetPacketFlags, &PsSetPacketFlags);
  EXPECT_EQ(host->PsGetPacketFlags, &PsGetPacketFlags);
  EXPECT_EQ(host->PsAddProtocolPath, &PsAddProtocolPath);
  EXPECT_EQ(host->PsDeviceIoControl, &PsDeviceIoControl);
  EXPECT_EQ(host->PsSetMacAddresses, &PsSetMacAddresses);
  EXPECT_EQ(host->PsSetIpAddresses, &PsSetIpAddresses);
  EXPECT_EQ(host->PsSetPorts, &PsSetPorts);
}

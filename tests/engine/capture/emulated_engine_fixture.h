// Tests that run the engine on the emulated capture driver described by a text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/capture/adapter_info.h"
#include "sdk/zvsdk.h"

class EmulatedEngineTest : public ::testing::Test {
 protected:
  // Writes the description to the scratch directory, points the driver at it and opens
  // it through the engine (PsInitialize first). Returns PsOpenDriver's status.
  int StartDriver(const std::string& description);
  // Stops capture, removes the selection and closes the driver.
  void TearDown() override;

  // Selects the adapters and starts capture; failures land in failures_.
  int StartCapture(const std::vector<ZV_ADAPTER_INFO>& adapters);

  std::vector<ZV_ADAPTER_INFO> failures_;
};

// An adapter to select, by its device name.
ZV_ADAPTER_INFO AdapterInfo(const std::string& deviceName, const std::string& description = "");

// A 60-byte Ethernet frame of experimental type 0x88b5 whose payload begins with `tag`.
std::vector<BYTE> TaggedFrame(const std::string& tag, BYTE sourceLastByte = 1);
std::string HexText(const std::vector<BYTE>& bytes);

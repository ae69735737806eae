/*
 * Drives the engine on the emulated capture driver. StartDriver points ZELVORAN_DRIVER at a
 * scratch description file and opens the driver, and StartCapture then selects adapters and starts
 * capture. TearDown undoes both in reverse order and drops the variable, so the next test begins
 * with no driver. The free helpers build test inputs: adapter records, padded Ethernet frames, and
 * the hex text used in frame lines.
 */
#include "tests/engine/capture/emulated_engine_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/driver_connection.h"
#include "engine/core/engine_state.h"
#include "engine/startup/engine_startup.h"
#include "platform/driver/capture_driver.h"
#include "tests/support/test_files.h"

int EmulatedEngineTest::StartDriver(const std::string& description) {
  std::string path = zv::test::ScratchPath("emulated-driver.conf");
  zv::test::WriteText(path, description);
  setenv("ZELVORAN_DRIVER", ("emulated:" + path).c_str(), 1);
  zv::driver::ResetDriverForTesting();
  if (!EngineReady()) {
    EXPECT_EQ(PsInitialize(), PS_SUCCESS);
  }
  return PsOpenDriver();
}

void EmulatedEngineTest::TearDown() {
  PsStopCapture();
  PsSelectAdapters({});
  PsCloseDriver();
  zv::driver::ResetDriverForTesting();
  unsetenv("ZELVORAN_DRIVER");
}

ZV_ADAPTER_INFO AdapterInfo(const std::string& deviceName, const std::string& description) {
  ZV_ADAPTER_INFO info{};
  // string::copy writes no terminator; the zeroed record supplies it, and a longer name is cut to
  // fit.
  deviceName.copy(info.AdapterDeviceName, sizeof info.AdapterDeviceName - 1);
  description.copy(info.AdapterDescription, sizeof info.AdapterDescription - 1);
  return info;
}

int EmulatedEngineTest::StartCapture(const std::vector<ZV_ADAPTER_INFO>& adapters) {
  EXPECT_EQ(PsSelectAdapters(adapters), PS_SUCCESS);
  return PsStartCapture(failures_);
}

std::vector<BYTE> TaggedFrame(const std::string& tag, BYTE sourceLastByte) {
  // Broadcast destination, then a source address whose last byte is sourceLastByte, then the type
  // bytes 0x88 0xb5.
  std::vector<BYTE> frame = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0x5a, 0x56, 0x00, 0x00, sourceLastByte, 0x88, 0xb5};
  std::copy(tag.begin(), tag.end(), std::back_inserter(frame));
  // Pads with zeros to 60 bytes: tag "one" gives 17 bytes plus 43 zeros. A tag longer than 46
  // bytes is cut off at byte 60.
  frame.resize(60, 0);
  return frame;
}

std::string HexText(const std::vector<BYTE>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (BYTE byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

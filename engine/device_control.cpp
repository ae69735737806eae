#include "engine/device_control.h"

#include "engine/engine_state.h"

namespace {

// No capture driver is opened yet: requests are answered as by a closed driver.
int SendToCaptureDriver(ZV_DEVICE_REQUEST&) { return PS_NOT_INITIALIZED; }

}  // namespace

int PsDeviceIoControl(ZV_DEVICE_REQUEST* request) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (request == nullptr || request->Size != sizeof(ZV_DEVICE_REQUEST)) return PS_FAILURE;
  return SendToCaptureDriver(*request);
}

/*
 * Passes a decoder's device request to the capture driver's main device after checking the
 * record's Size, then writes the outcome back into the record.
 */
#include "engine/capture/device_control.h"

#include "engine/capture/driver_connection.h"
#include "engine/core/engine_state.h"

namespace {

// The request goes to the driver's main device; PS_NOT_INITIALIZED while the driver is closed.
int SendToCaptureDriver(ZV_DEVICE_REQUEST& request) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  DWORD returned = 0;
  bool accepted = PsDriverRequest(DriverHandle(), request.IoControlCode, request.InBuffer, request.InLength,
                                  request.OutBuffer, request.OutLength, &returned);
  request.BytesReturned = returned;
  // Result records whether the driver accepted the request; a refused request still returns
  // PS_SUCCESS.
  request.Result = accepted ? 1 : 0;
  return PS_SUCCESS;
}

}  // namespace

int PsDeviceIoControl(ZV_DEVICE_REQUEST* request) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (request == nullptr || request->Size != sizeof(ZV_DEVICE_REQUEST)) return PS_FAILURE;
  return SendToCaptureDriver(*request);
}

/*
 * Holds the single handle to the capture driver's main device and the driver mode read from it.
 * Every engine request goes through PsDriverRequest, and RequireDriver guards the calls that need
 * the device open.
 */
#include "engine/capture/driver_connection.h"

#include "engine/core/engine_state.h"
#include "platform/driver/driver_requests.h"

namespace {

struct DriverConnection {
  zv::driver::DeviceHandle handle = zv::driver::kInvalidDevice;
  BYTE mode = 0;
};

DriverConnection& Connection() {
  static DriverConnection connection;
  return connection;
}

}  // namespace

zv::driver::DeviceHandle DriverHandle() { return Connection().handle; }
BYTE DriverMode() { return Connection().mode; }

int RequireDriver() {
  return EngineReady() && Connection().handle != zv::driver::kInvalidDevice ? PS_SUCCESS : PS_NOT_INITIALIZED;
}

bool PsDriverRequest(zv::driver::DeviceHandle device, DWORD code, const void* in, DWORD inLength, void* out,
                     DWORD outLength, DWORD* bytesReturned) {
  return zv::driver::DeviceControl(device, code, in, inLength, out, outLength, bytesReturned);
}

int PsOpenDriver() {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  DriverConnection& connection = Connection();
  // Any handle already held is closed first, so opening twice does not leave two handles.
  if (connection.handle != zv::driver::kInvalidDevice) zv::driver::CloseDevice(connection.handle);
  connection.handle = zv::driver::OpenDevice(zv::driver::kMainDeviceName);
  if (connection.handle == zv::driver::kInvalidDevice) return PS_CANNOT_OPEN_DRIVER;
  // A device whose mode cannot be read is closed again, so the handle stays set only when the mode
  // is known.
  if (PsQueryDriverMode() != PS_SUCCESS) {
    PsCloseDriver();
    return PS_CANNOT_OPEN_DRIVER;
  }
  return PS_SUCCESS;
}

int PsCloseDriver() {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  DriverConnection& connection = Connection();
  if (connection.handle != zv::driver::kInvalidDevice) zv::driver::CloseDevice(connection.handle);
  connection.handle = zv::driver::kInvalidDevice;
  return PS_SUCCESS;
}

int PsQueryDriverMode() {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  DWORD mode = 0;
  DWORD returned = 0;
  if (!PsDriverRequest(DriverHandle(), zv::driver::kRequestDriverMode, nullptr, 0, &mode, sizeof mode, &returned) ||
      returned != sizeof mode) {
    return PS_CANNOT_QUERY_DRIVER_MODE;
  }
  // Any nonzero answer is stored as 1, so DriverMode only ever returns 0 or 1.
  Connection().mode = mode != 0 ? 1 : 0;
  return PS_SUCCESS;
}

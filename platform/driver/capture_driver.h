// The capture driver, seen as devices: a main device and one device per opened adapter.
// Devices are opened by name, take device-control requests, and adapter devices deliver
// frames through non-blocking reads (each read: the 24-byte capture header, then the
// frame) with a descriptor to poll, and send frames through writes.
//
// Backend, chosen when the driver is first used in the process:
//   ZELVORAN_DRIVER=emulated:<file>  the emulated driver described by <file>
//                                    (ignored in a privileged process)
//   otherwise                        the live network interfaces, through libpcap
//
// Every call is safe from any thread. A failing call leaves its reason for the calling
// thread in LastError() / LastErrorText().
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zv::driver {

// The main device. Adapter devices are opened as kDevicePrefix + the name that the
// adapter-device request returns.
constexpr const char* kMainDeviceName = "\\\\.\\Zelvoran";
constexpr const char* kDevicePrefix = "\\\\.\\";

using DeviceHandle = int;
constexpr DeviceHandle kInvalidDevice = -1;

enum class DriverError {
  None,
  NoSuchDevice,        // unknown device or adapter
  AccessDenied,        // no right to capture on the adapter
  InsufficientBuffer,  // the output area is too small for the answer
  InvalidParameter,    // a request with a wrong input, or a code this device does not take
  DeviceGone,          // the adapter disappeared
  NotReady,            // the driver could not start (bad emulated driver file)
  Failed,              // any other failure
};

DeviceHandle OpenDevice(const std::string& name);
// False for a handle that is not open.
bool CloseDevice(DeviceHandle device);

// A device-control request. True when the driver accepted it; *bytesReturned (may be
// null) receives the count of output bytes written, 0 on failure.
bool DeviceControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inLength, void* out,
                   uint32_t outLength, uint32_t* bytesReturned);

// An adapter device's descriptor: readable (or in error) when a read may find a frame or
// the device has gone; the main device's: readable when connection packets wait. -1 for
// other handles.
int DevicePollDescriptor(DeviceHandle device);

// Milliseconds after which an adapter device wants to be read again even while its
// descriptor stays quiet; -1 when waiting on the descriptor is enough. (A live adapter
// that was taken down asks for this until it comes back or is found gone, since its
// removal may not wake the descriptor again.)
int DeviceRecheckInterval(DeviceHandle device);

enum class ReadResult {
  Frame,    // *bytesRead bytes: the capture header and the frame
  NoFrame,  // nothing waiting now; poll again
  Failed,   // this read failed; later reads may succeed
  Gone,     // the adapter has disappeared; no read will deliver again (reported once)
};
// Never blocks. A frame longer than the buffer allows is cut to fit (CapturedLength says
// how many frame bytes follow the header). On the main device a read delivers the waiting
// connection packets instead, as chained records (connection_records.h).
ReadResult ReadFrame(DeviceHandle device, void* buffer, uint32_t bufferSize, uint32_t* bytesRead);

// Sends one frame (from the destination address on) through an adapter device.
bool WriteFrame(DeviceHandle device, const void* frame, uint32_t length);

DriverError LastError();
const std::string& LastErrorText();

// False when the running backend needs rights this process lacks to capture
// (the live backend without CAP_NET_RAW).
bool CapturePermitted();

// Receives the driver's own reports (an adapter that disappeared, an emulated driver file
// that cannot be used). The default handler writes them to stderr.
void SetDiagnosticHandler(std::function<void(const std::string& text)> handler);

// Closes every device and forgets the backend, so the next open chooses it again from the
// environment (tests).
void ResetDriverForTesting();

}  // namespace zv::driver

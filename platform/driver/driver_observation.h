// Looking into the driver from outside the device interface: what it kept, and the
// emulated driver's state. For tests and demonstrations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::driver {

// The bytes of the last filter request of that code handed to the main device; empty when none.
std::vector<uint8_t> KeptFilterRequest(uint32_t code);

// A device-control request as the emulated driver received it.
struct LoggedRequest {
  std::string device;  // the name the device was opened with
  uint32_t code;
  std::vector<uint8_t> input;
};

// The requests the emulated driver received, oldest first (empty with another backend).
std::vector<LoggedRequest> EmulatedRequestLog();
void ClearEmulatedRequestLog();

// Whether an adapter of the emulated driver is bound now.
bool EmulatedAdapterBound(const std::string& deviceName);

// The capture modes of the adapter's open devices, in opening order.
std::vector<uint32_t> EmulatedCaptureModes(const std::string& deviceName);

// Takes an adapter away, as if unplugged: its open devices end their reads and it is no
// longer listed or opened. False when the emulated driver has no such adapter.
bool RemoveEmulatedAdapter(const std::string& deviceName);

// The connection ids the emulated driver closed on request, oldest first.
std::vector<uint32_t> EmulatedClosedConnections();
// Every connection of the process leaves the emulated driver's table, as when the
// process exits. False when it owns none.
bool EndEmulatedProcess(uint32_t processId);

}  // namespace zv::driver

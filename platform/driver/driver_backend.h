// What a backend of the capture driver provides: its adapters, binding, and open adapter
// devices that deliver and send frames. The device-control requests themselves are
// answered once for every backend (main_device_requests, adapter_device_requests).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/driver/capture_driver.h"
#include "platform/driver/connection_tracker.h"
#include "platform/driver/driver_requests.h"

namespace zv::driver {

using HardwareAddress = std::array<uint8_t, kHardwareAddressLength>;

// One adapter as the driver lists it.
struct AdapterFacts {
  std::string description;
  std::string driverName;
  std::string deviceName;
};

// An open adapter device. Safe to use from several threads at once.
class AdapterDevice {
 public:
  virtual ~AdapterDevice() = default;
  virtual int PollDescriptor() const = 0;
  virtual int RecheckInterval() { return -1; }
  virtual ReadResult Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) = 0;
  virtual bool Write(const uint8_t* frame, uint32_t length) = 0;
  virtual bool SetCaptureMode(uint32_t mode) = 0;
  virtual uint32_t Medium() const = 0;
  // False when the adapter has no such address to report.
  virtual bool ReadHardwareAddress(bool permanent, HardwareAddress* address) = 0;
  // The frames lost since the device opened; a device that loses none reports zeros.
  virtual bool ReadDropCounts(DropCountsReply* counts) {
    *counts = DropCountsReply{0, 0};
    return true;
  }
};

// A backend. Safe to use from several threads at once.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual uint32_t DriverMode() const = 0;
  virtual std::vector<AdapterFacts> ListAdapters() = 0;
  // True when the adapter's device can be opened now (known, and bound when it must be).
  virtual bool AdapterReachable(const std::string& deviceName, uint32_t* medium) = 0;
  virtual bool BindAdapter(const std::string& deviceName) = 0;
  virtual bool UnbindAdapter(const std::string& deviceName) = 0;
  // Null on failure, with the reason set through Fail (driver_reports.h).
  virtual std::shared_ptr<AdapterDevice> OpenAdapter(const std::string& deviceName) = 0;
  virtual bool CapturePermitted() const = 0;
  // The machine's connections (the connection requests and reads of the main device).
  virtual ConnectionTracker& Connections() = 0;
  // Sees every device-control request before it is answered.
  virtual void NoteRequest(const std::string& /*device*/, uint32_t /*code*/, const uint8_t* /*in*/,
                           uint32_t /*inLength*/) {}
};

// The backend named by the environment; null (with the reason set) when it cannot start.
std::shared_ptr<Backend> CreateBackend();
std::shared_ptr<Backend> CreateLiveBackend();
std::shared_ptr<Backend> CreateEmulatedBackend(const std::string& configPath);

// The backend in use, loading it when needed; null when it cannot start.
std::shared_ptr<Backend> LoadedBackend();

}  // namespace zv::driver

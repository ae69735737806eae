// The emulated backend: adapters, frames and binding as a description file says, for
// tests and demonstrations without capture rights.
#include "platform/driver/driver_backend.h"
#include "platform/driver/driver_observation.h"
#include "platform/driver/driver_reports.h"
#include "platform/driver/emulated_adapter_device.h"
#include "platform/driver/emulated_connections.h"
#include "platform/driver/emulated_world.h"

namespace zv::driver {

namespace {

// Backend that answers driver calls from one EmulatedWorld built from the parsed description, plus
// a connection tracker built from its connection list. The world is held through a shared pointer,
// which is also handed to each device OpenAdapter creates.
class EmulatedBackend : public Backend {
 public:
  // Members are initialised in declaration order, connections_ before world_, so the connection
  // list is copied before config is moved into the world.
  explicit EmulatedBackend(EmulatedConfig config)
      : connections_(config.connections), world_(std::make_shared<EmulatedWorld>(std::move(config))) {}

  // Accessors used by the free helper functions below, reached through LoadedEmulatedBackend.
  EmulatedWorld& World() { return *world_; }
  EmulatedConnections& EmulatedTracker() { return connections_; }

  uint32_t DriverMode() const override { return world_->Config().driverMode; }

  std::vector<AdapterFacts> ListAdapters() override { return world_->ListedAdapters(); }

  bool AdapterReachable(const std::string& deviceName, uint32_t* medium) override {
    const EmulatedAdapter* adapter = world_->FindAdapter(deviceName);
    // An adapter is reachable when the world finds it (named and not removed) and, if it needs
    // binding, is currently bound. medium is written only on success.
    if (adapter == nullptr || (adapter->needsBinding && !world_->IsBound(deviceName))) return false;
    *medium = adapter->medium;
    return true;
  }

  bool BindAdapter(const std::string& deviceName) override { return world_->SetBound(deviceName, true); }
  bool UnbindAdapter(const std::string& deviceName) override { return world_->SetBound(deviceName, false); }

  std::shared_ptr<AdapterDevice> OpenAdapter(const std::string& deviceName) override {
    uint32_t medium = 0;
    if (!AdapterReachable(deviceName, &medium)) {
      Fail(DriverError::NoSuchDevice, "no adapter device \"" + deviceName + "\"");
      return nullptr;
    }
    // The device is registered with the world only once it has a poll descriptor, so Send, Remove
    // and CaptureModes see only devices that opened fully.
    auto device = std::make_shared<EmulatedAdapterDevice>(*world_->FindAdapter(deviceName), world_);
    if (device->PollDescriptor() < 0) {
      Fail(DriverError::Failed, "out of event descriptors");
      return nullptr;
    }
    world_->AddDevice(device);
    return device;
  }

  // Capture is permitted unconditionally in this backend.
  bool CapturePermitted() const override { return true; }

  ConnectionTracker& Connections() override { return connections_; }

  void NoteRequest(const std::string& device, uint32_t code, const uint8_t* in, uint32_t inLength) override {
    // Every request is recorded in the world's log, which EmulatedRequestLog returns and
    // ClearEmulatedRequestLog empties.
    world_->Log(device, code, in, inLength);
  }

 private:
  EmulatedConnections connections_;
  std::shared_ptr<EmulatedWorld> world_;
};

// The emulated driver in use; null with another backend.
std::shared_ptr<EmulatedBackend> LoadedEmulatedBackend() {
  // Null when no backend is loaded or the loaded one is of another kind; each helper below then
  // returns an empty or false result.
  return std::dynamic_pointer_cast<EmulatedBackend>(LoadedBackend());
}

}  // namespace

std::shared_ptr<Backend> CreateEmulatedBackend(const std::string& configPath) {
  EmulatedConfig config;
  std::string error;
  if (!LoadEmulatedConfig(configPath, &config, &error)) {
    // A bad description is reported and also recorded as a NotReady failure, and no backend is
    // created.
    Report("emulated driver: " + error);
    Fail(DriverError::NotReady, error);
    return nullptr;
  }
  return std::make_shared<EmulatedBackend>(std::move(config));
}

std::vector<LoggedRequest> EmulatedRequestLog() {
  auto backend = LoadedEmulatedBackend();
  return backend != nullptr ? backend->World().RequestLog() : std::vector<LoggedRequest>{};
}

void ClearEmulatedRequestLog() {
  if (auto backend = LoadedEmulatedBackend()) backend->World().ClearRequestLog();
}

bool EmulatedAdapterBound(const std::string& deviceName) {
  auto backend = LoadedEmulatedBackend();
  return backend != nullptr && backend->World().IsBound(deviceName);
}

std::vector<uint32_t> EmulatedCaptureModes(const std::string& deviceName) {
  auto backend = LoadedEmulatedBackend();
  return backend != nullptr ? backend->World().CaptureModes(deviceName) : std::vector<uint32_t>{};
}

bool RemoveEmulatedAdapter(const std::string& deviceName) {
  auto backend = LoadedEmulatedBackend();
  // Hides the adapter from listings and marks its open devices gone; false when it is unknown or
  // already removed.
  return backend != nullptr && backend->World().Remove(deviceName);
}

std::vector<uint32_t> EmulatedClosedConnections() {
  auto backend = LoadedEmulatedBackend();
  // Ids of connections closed through Close, in the order they were closed.
  return backend != nullptr ? backend->EmulatedTracker().Closed() : std::vector<uint32_t>{};
}

bool EndEmulatedProcess(uint32_t processId) {
  auto backend = LoadedEmulatedBackend();
  // Drops every connection of the process; false when it owns none.
  return backend != nullptr && backend->EmulatedTracker().EndProcess(processId);
}

}  // namespace zv::driver

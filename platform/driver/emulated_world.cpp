/*
 * Keeps the emulated driver's adapter state: the parsed description, the removed and bound adapter
 * names, weak references to open devices, the request log and the optional pcap file that sent
 * frames are appended to. One mutex guards all of it. Calls into devices (MarkGone, CaptureMode,
 * Receive) are made after the lock is released, on shared pointers gathered while it was held.
 * Send writes a frame to the sent-frames file and then passes it to the other open devices of the
 * sending adapter and of its peer.
 */
#include "platform/driver/emulated_world.h"

#include <sys/time.h>

#include <algorithm>

#include "platform/driver/driver_reports.h"
#include "platform/driver/emulated_adapter_device.h"

namespace zv::driver {

namespace {

// Snapshot length written to the sent-frames file header; it is above kEmulatedMaximumFrame.
constexpr int kSentFileSnapshot = 262144;

}  // namespace

EmulatedWorld::EmulatedWorld(EmulatedConfig config) : config_(std::move(config)) {}

EmulatedWorld::~EmulatedWorld() {
  // The dump file is closed before the dead handle it was opened from.
  if (sentFile_ != nullptr) pcap_dump_close(sentFile_);
  if (sentFormat_ != nullptr) pcap_close(sentFormat_);
}

const EmulatedAdapter* EmulatedWorld::FindAdapter(const std::string& deviceName) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Empty names and removed adapters never match. No method here changes config_.adapters, so the
  // returned pointer stays valid for the world's lifetime.
  if (deviceName.empty() || removed_.count(deviceName) != 0) return nullptr;
  for (const EmulatedAdapter& adapter : config_.adapters) {
    if (adapter.facts.deviceName == deviceName) return &adapter;
  }
  return nullptr;
}

std::vector<AdapterFacts> EmulatedWorld::ListedAdapters() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<AdapterFacts> adapters;
  for (const EmulatedAdapter& adapter : config_.adapters) {
    if (removed_.count(adapter.facts.deviceName) == 0) adapters.push_back(adapter.facts);
  }
  return adapters;
}

bool EmulatedWorld::IsBound(const std::string& deviceName) {
  std::lock_guard<std::mutex> lock(mutex_);
  return bound_.count(deviceName) != 0;
}

bool EmulatedWorld::SetBound(const std::string& deviceName, bool bound) {
  // FindAdapter takes mutex_ itself, so it runs before the lock is taken here.
  const EmulatedAdapter* adapter = FindAdapter(deviceName);
  if (adapter == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // For adapters that need no binding, binding and unbinding succeed without changing anything.
  if (!adapter->needsBinding) return true;
  if (bound) {
    bound_.insert(deviceName);
  } else {
    bound_.erase(deviceName);
  }
  return true;
}

// Removal cannot be undone: the name goes into removed_, its binding is dropped, and devices
// already open are told they are gone, outside the lock.
bool EmulatedWorld::Remove(const std::string& deviceName) {
  if (FindAdapter(deviceName) == nullptr) return false;
  std::vector<std::shared_ptr<EmulatedAdapterDevice>> devices;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    removed_.insert(deviceName);
    bound_.erase(deviceName);
    devices = OpenDevicesLocked(deviceName);
  }
  for (const auto& device : devices) device->MarkGone();
  return true;
}

void EmulatedWorld::AddDevice(const std::shared_ptr<EmulatedAdapterDevice>& device) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Expired entries are pruned on each add, so the list does not keep closed devices.
  std::erase_if(devices_, [](const std::weak_ptr<EmulatedAdapterDevice>& open) { return open.expired(); });
  devices_.push_back(device);
}

// Caller holds mutex_; only devices still alive and named deviceName are returned.
std::vector<std::shared_ptr<EmulatedAdapterDevice>> EmulatedWorld::OpenDevicesLocked(const std::string& deviceName) {
  std::vector<std::shared_ptr<EmulatedAdapterDevice>> devices;
  for (const auto& open : devices_) {
    std::shared_ptr<EmulatedAdapterDevice> device = open.lock();
    if (device != nullptr && device->DeviceName() == deviceName) devices.push_back(std::move(device));
  }
  return devices;
}

std::vector<uint32_t> EmulatedWorld::CaptureModes(const std::string& deviceName) {
  std::vector<std::shared_ptr<EmulatedAdapterDevice>> devices;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    devices = OpenDevicesLocked(deviceName);
  }
  std::vector<uint32_t> modes;
  for (const auto& device : devices) modes.push_back(device->CaptureMode());
  return modes;
}

bool EmulatedWorld::Send(const EmulatedAdapterDevice* sender, const EmulatedAdapter& adapter, const uint8_t* frame,
                         uint32_t length) {
  std::vector<std::shared_ptr<EmulatedAdapterDevice>> receivers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The frame is written to the sent-frames file before anything is delivered; a write failure
    // stops delivery.
    if (!AppendSentFrame(frame, length)) return false;
    receivers = OpenDevicesLocked(adapter.facts.deviceName);
    // A removed peer gets nothing.
    if (!adapter.peer.empty() && removed_.count(adapter.peer) == 0) {
      std::vector<std::shared_ptr<EmulatedAdapterDevice>> peers = OpenDevicesLocked(adapter.peer);
      receivers.insert(receivers.end(), peers.begin(), peers.end());
    }
  }
  for (const auto& receiver : receivers) {
    // Every open device of the sending adapter except the sender receives the frame, as does every
    // open device of the peer.
    if (receiver.get() != sender) receiver->Receive(frame, length);
  }
  return true;
}

// Runs with mutex_ held. The file is opened on the first sent frame, in append mode, from a dead
// Ethernet handle that supplies the link type.
bool EmulatedWorld::AppendSentFrame(const uint8_t* frame, uint32_t length) {
  if (config_.sentFramesPath.empty()) return true;
  if (sentFile_ == nullptr) {
    if (sentFormat_ == nullptr) sentFormat_ = pcap_open_dead(DLT_EN10MB, kSentFileSnapshot);
    if (sentFormat_ != nullptr) sentFile_ = pcap_dump_open_append(sentFormat_, config_.sentFramesPath.c_str());
    if (sentFile_ == nullptr) {
      std::string reason = sentFormat_ != nullptr ? pcap_geterr(sentFormat_) : "out of memory";
      return Fail(DriverError::Failed, "cannot write \"" + config_.sentFramesPath + "\": " + reason);
    }
  }
  pcap_pkthdr header{};
  gettimeofday(&header.ts, nullptr);
  // The whole frame is stored, so the captured length equals the frame length.
  header.caplen = header.len = length;
  pcap_dump(reinterpret_cast<u_char*>(sentFile_), &header, frame);
  // Flushed after each frame so readers of the file see it at once.
  if (pcap_dump_flush(sentFile_) != 0) {
    return Fail(DriverError::Failed, "cannot write \"" + config_.sentFramesPath + "\"");
  }
  return true;
}

void EmulatedWorld::Log(const std::string& device, uint32_t code, const uint8_t* in, uint32_t inLength) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The input bytes are copied into the log, so callers may reuse their buffer.
  log_.push_back(LoggedRequest{device, code, std::vector<uint8_t>(in, in + inLength)});
}

std::vector<LoggedRequest> EmulatedWorld::RequestLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void EmulatedWorld::ClearRequestLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

}  // namespace zv::driver

// The device table: handles of open devices, and the routing of every call to the main
// device's answers or to an adapter device of the backend.
#include "platform/driver/capture_driver.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/driver/device_requests.h"
#include "platform/driver/driver_backend.h"
#include "platform/driver/driver_observation.h"
#include "platform/driver/driver_reports.h"

namespace zv::driver {

namespace {

struct OpenDeviceEntry {
  std::string name;
  // Shared so that a lookup can keep using an entry after CloseDevice has erased it from the map.
  std::shared_ptr<AdapterDevice> adapter;  // empty for the main device
};

// Process-wide state behind one mutex; generation is atomic so frame reads can check it without
// taking the lock.
struct DriverState {
  std::mutex mutex;
  std::shared_ptr<Backend> backend;
  std::map<DeviceHandle, std::shared_ptr<OpenDeviceEntry>> devices;
  // Handles count up from 1 and are not handed out twice, even across ResetDriverForTesting, so a
  // stale handle finds nothing instead of a newer device.
  DeviceHandle nextHandle = 1;
  KeptRequests kept;
  std::atomic<uint64_t> generation{1};  // changes whenever a device opens or closes
};

DriverState& State() {
  static DriverState state;
  return state;
}

struct Lookup {
  std::shared_ptr<Backend> backend;
  std::shared_ptr<OpenDeviceEntry> entry;
};

// Copies both shared pointers under the lock, so the caller can use them after the lock drops even
// if the device is closed meanwhile.
Lookup Find(DeviceHandle device) {
  DriverState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.devices.find(device);
  if (found == state.devices.end()) return {};
  return Lookup{state.backend, found->second};
}

std::shared_ptr<AdapterDevice> FindAdapter(DeviceHandle device) {
  DriverState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.devices.find(device);
  if (found == state.devices.end() || found->second->adapter == nullptr) {
    // This error covers unknown handles and also the main device, which has no adapter.
    Fail(DriverError::InvalidParameter, "not an open adapter device");
    return nullptr;
  }
  return found->second->adapter;
}

// The backend when the handle is an open main device; null otherwise.
std::shared_ptr<Backend> FindMain(DeviceHandle device) {
  DriverState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto found = state.devices.find(device);
  // Unlike FindAdapter, this sets no error, so callers can try it first without leaving a reason
  // behind.
  if (found == state.devices.end() || found->second->adapter != nullptr) return nullptr;
  return state.backend;
}

// The adapter device for frame reads, which come one after another from the capture
// thread: the calling thread keeps its last answer while no device opens or closes.
AdapterDevice* FindReadingAdapter(DeviceHandle device) {
  struct LastAnswer {
    uint64_t generation = 0;
    DeviceHandle handle = kInvalidDevice;
    std::shared_ptr<AdapterDevice> adapter;
  };
  // A per-thread cache. The cached shared_ptr keeps the adapter alive, even after close, until a
  // generation change makes this thread's next read replace it.
  thread_local LastAnswer last;
  uint64_t generation = State().generation.load(std::memory_order_acquire);
  if (last.generation != generation || last.handle != device) {
    // A failed lookup is cached as null, so FindAdapter and its error run once per generation and
    // handle, not on every read.
    last = LastAnswer{generation, device, FindAdapter(device)};
  }
  return last.adapter.get();
}

DeviceHandle AddDevice(std::shared_ptr<OpenDeviceEntry> entry) {
  DriverState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  DeviceHandle handle = state.nextHandle++;
  state.devices.emplace(handle, std::move(entry));
  // The bump tells every thread's read cache to look the handle up again.
  state.generation.fetch_add(1, std::memory_order_release);
  return handle;
}

// The adapter's device name from a name like \\.\Zelvoran_eth0; empty when not of that form.
std::string AdapterNameOf(const std::string& name) {
  std::string prefix = std::string(kDevicePrefix) + kAdapterDevicePrefix;
  // The name must be strictly longer than the prefix, so the bare prefix gives an empty name,
  // which OpenDevice rejects.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
  return name.substr(prefix.size());
}

}  // namespace

std::shared_ptr<Backend> LoadedBackend() {
  DriverState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The backend is created at most once while it stays loaded; a null result is not kept, so the
  // next call tries CreateBackend again.
  if (state.backend == nullptr) state.backend = CreateBackend();
  return state.backend;
}

DeviceHandle OpenDevice(const std::string& name) {
  // Clears the thread's error first, so any reason left afterwards comes from this call.
  ClearLastError();
  std::shared_ptr<Backend> backend = LoadedBackend();
  if (backend == nullptr) return kInvalidDevice;
  auto entry = std::make_shared<OpenDeviceEntry>();
  entry->name = name;
  if (name != kMainDeviceName) {
    std::string adapterName = AdapterNameOf(name);
    if (adapterName.empty()) {
      Fail(DriverError::NoSuchDevice, "no device \"" + name + "\"");
      return kInvalidDevice;
    }
    entry->adapter = backend->OpenAdapter(adapterName);
    if (entry->adapter == nullptr) return kInvalidDevice;
  }
  return AddDevice(std::move(entry));
}

bool CloseDevice(DeviceHandle device) {
  std::shared_ptr<OpenDeviceEntry> entry;
  {
    DriverState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto found = state.devices.find(device);
    if (found == state.devices.end()) return Fail(DriverError::InvalidParameter, "not an open device");
    // The entry is moved out and released only when this function returns, after the lock has
    // dropped, so adapter teardown never runs under the driver mutex.
    entry = std::move(found->second);
    state.devices.erase(found);
    state.generation.fetch_add(1, std::memory_order_release);
  }
  return true;  // the adapter device closes when its last user lets go of it
}

bool DeviceControl(DeviceHandle device, uint32_t code, const void* in, uint32_t inLength, void* out,
                   uint32_t outLength, uint32_t* bytesReturned) {
  ClearLastError();
  uint32_t ignored = 0;
  // The output count is always written, into a local when the caller passes null.
  uint32_t* returned = bytesReturned != nullptr ? bytesReturned : &ignored;
  *returned = 0;
  Lookup lookup = Find(device);
  if (lookup.entry == nullptr) return Fail(DriverError::InvalidParameter, "not an open device");
  // A null buffer counts as zero length whatever length was passed, so the answer functions' size
  // checks see it as missing.
  RequestBuffers buffers{static_cast<const uint8_t*>(in), in != nullptr ? inLength : 0, static_cast<uint8_t*>(out),
                         out != nullptr ? outLength : 0, returned};
  // Every request on an open device is noted before it is answered, including requests the device
  // then rejects.
  lookup.backend->NoteRequest(lookup.entry->name, code, buffers.in, buffers.inLength);
  bool done = lookup.entry->adapter != nullptr ? AnswerAdapterDeviceRequest(*lookup.entry->adapter, code, buffers)
                                               : AnswerMainDeviceRequest(*lookup.backend, State().kept, code, buffers);
  // On failure the count is reset, so a partly written answer never reports bytes.
  if (!done) *returned = 0;
  return done;
}

int DevicePollDescriptor(DeviceHandle device) {
  // The main device is tried first, silently; FindAdapter then records InvalidParameter when the
  // handle is neither kind.
  if (std::shared_ptr<Backend> backend = FindMain(device)) return backend->Connections().Packets().PollDescriptor();
  std::shared_ptr<AdapterDevice> adapter = FindAdapter(device);
  return adapter != nullptr ? adapter->PollDescriptor() : -1;
}

int DeviceRecheckInterval(DeviceHandle device) {
  std::shared_ptr<AdapterDevice> adapter = FindAdapter(device);
  return adapter != nullptr ? adapter->RecheckInterval() : -1;
}

ReadResult ReadFrame(DeviceHandle device, void* buffer, uint32_t bufferSize, uint32_t* bytesRead) {
  *bytesRead = 0;
  if (buffer == nullptr) return ReadResult::Failed;
  // The per-thread cache is tried first; a main-device handle falls through to its
  // connection-packet queue.
  AdapterDevice* adapter = FindReadingAdapter(device);
  if (adapter == nullptr) {
    std::shared_ptr<Backend> backend = FindMain(device);
    if (backend == nullptr) return ReadResult::Failed;
    return backend->Connections().Packets().Read(static_cast<uint8_t*>(buffer), bufferSize, bytesRead);
  }
  return adapter->Read(static_cast<uint8_t*>(buffer), bufferSize, bytesRead);
}

bool WriteFrame(DeviceHandle device, const void* frame, uint32_t length) {
  ClearLastError();
  std::shared_ptr<AdapterDevice> adapter = FindAdapter(device);
  if (adapter == nullptr) return false;
  // A null frame is accepted only with length 0.
  if (frame == nullptr && length != 0) return Fail(DriverError::InvalidParameter, "no frame");
  return adapter->Write(static_cast<const uint8_t*>(frame), length);
}

bool CapturePermitted() {
  std::shared_ptr<Backend> backend = LoadedBackend();
  // With no backend this reports true, leaving the failure to be seen by OpenDevice.
  return backend == nullptr || backend->CapturePermitted();
}

std::vector<uint8_t> KeptFilterRequest(uint32_t code) { return State().kept.Kept(code); }

void ResetDriverForTesting() {
  DriverState& state = State();
  std::map<DeviceHandle, std::shared_ptr<OpenDeviceEntry>> devices;
  std::shared_ptr<Backend> backend;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // The map and backend are swapped out under the lock and destroyed at return, outside it; the
    // generation bump makes every thread's cached adapter stale.
    devices.swap(state.devices);
    backend.swap(state.backend);
    state.generation.fetch_add(1, std::memory_order_release);
  }
  state.kept.Clear();
}

}  // namespace zv::driver

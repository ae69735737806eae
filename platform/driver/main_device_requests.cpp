// Requests to the main device: driver mode, adapter list, adapter devices, binding and
// the decoders' filter tables; the connection requests go to connection_requests.
#include <cstring>
#include <string>
#include <utility>

#include "platform/driver/adapter_list_format.h"
#include "platform/driver/device_requests.h"
#include "platform/driver/driver_reports.h"

namespace zv::driver {

namespace {

// The adapter device name of a request: the input up to its first NUL.
std::string NameFromInput(const RequestBuffers& buffers) {
  // With no input the name is empty, which AnswerAdapterDevice reports as NoSuchDevice.
  if (buffers.in == nullptr) return {};
  const auto* begin = reinterpret_cast<const char*>(buffers.in);
  // strnlen stops at inLength, so an input with no NUL is taken whole; a 7-byte input "eth0\0xx"
  // gives "eth0".
  return std::string(begin, strnlen(begin, buffers.inLength));
}

bool WriteOutput(const RequestBuffers& buffers, const void* data, size_t size) {
  // When the area is too small nothing is written, so a truncated answer is never returned.
  if (buffers.out == nullptr || buffers.outLength < size) {
    return Fail(DriverError::InsufficientBuffer, "the output area is too small");
  }
  std::memmove(buffers.out, data, size);
  *buffers.bytesReturned = static_cast<uint32_t>(size);
  return true;
}

bool AnswerDriverMode(Backend& backend, const RequestBuffers& buffers) {
  uint32_t mode = backend.DriverMode();
  return WriteOutput(buffers, &mode, sizeof mode);
}

bool AnswerAdapterList(Backend& backend, const RequestBuffers& buffers) {
  // The whole encoded list has to fit; a short output area fails instead of truncating it.
  std::vector<uint8_t> list = EncodeAdapterList(backend.ListAdapters());
  return WriteOutput(buffers, list.data(), list.size());
}

bool AnswerAdapterDevice(Backend& backend, const RequestBuffers& buffers) {
  std::string name = NameFromInput(buffers);
  uint32_t medium = 0;
  if (name.empty() || !backend.AdapterReachable(name, &medium)) {
    return Fail(DriverError::NoSuchDevice, "no adapter \"" + name + "\"");
  }
  std::string deviceName = std::string(kAdapterDevicePrefix) + name;
  AdapterDeviceReply reply{static_cast<uint32_t>(deviceName.size()), medium, 0};
  // The extra byte stays zero from the vector's initialization and ends the device name; the
  // length in the reply header leaves it out.
  std::vector<uint8_t> answer(sizeof reply + deviceName.size() + 1, 0);
  std::memcpy(answer.data(), &reply, sizeof reply);
  std::memcpy(answer.data() + sizeof reply, deviceName.data(), deviceName.size());
  return WriteOutput(buffers, answer.data(), answer.size());
}

bool AnswerBinding(Backend& backend, uint32_t code, const RequestBuffers& buffers) {
  std::string name = NameFromInput(buffers);
  // Only the bind and unbind codes reach this function, so any code other than bind means unbind.
  bool done = code == kRequestBindAdapter ? backend.BindAdapter(name) : backend.UnbindAdapter(name);
  // A successful bind or unbind returns no output.
  return done || Fail(DriverError::NoSuchDevice, "no adapter \"" + name + "\" to bind or unbind");
}

bool KeepRequest(KeptRequests& kept, uint32_t code, const RequestBuffers& buffers) {
  // A null input with zero length is accepted and keeps an empty table for that code.
  if (buffers.in == nullptr && buffers.inLength != 0) return Fail(DriverError::InvalidParameter, "no input");
  // The bytes are copied, so the caller's buffer is not needed after the request.
  kept.Keep(code, std::vector<uint8_t>(buffers.in, buffers.in + buffers.inLength));
  return true;
}

}  // namespace

void KeptRequests::Keep(uint32_t code, std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A new request with the same code replaces the stored bytes, so only the latest table for each
  // code is kept.
  requests_[code] = std::move(bytes);
}

std::vector<uint8_t> KeptRequests::Kept(uint32_t code) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = requests_.find(code);
  // The returned copy stays valid after the lock is released. An empty result cannot tell "never
  // kept" apart from an empty table that was kept.
  return found != requests_.end() ? found->second : std::vector<uint8_t>{};
}

void KeptRequests::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
}

bool AnswerMainDeviceRequest(Backend& backend, KeptRequests& kept, uint32_t code, const RequestBuffers& buffers) {
  switch (code) {
    case kRequestDriverMode: return AnswerDriverMode(backend, buffers);
    case kRequestAdapterList: return AnswerAdapterList(backend, buffers);
    case kRequestAdapterDevice: return AnswerAdapterDevice(backend, buffers);
    case kRequestBindAdapter:
    case kRequestUnbindAdapter: return AnswerBinding(backend, code, buffers);
    // Filter requests are only stored for the decoders and write no output.
    case ZV_IOCTL_ETHERNET_FILTER_ENABLE:
    case ZV_IOCTL_ETHERNET_FILTER_TABLE:
    case ZV_IOCTL_IP_FILTER_ENABLE:
    case ZV_IOCTL_IP_FILTER_TABLE: return KeepRequest(kept, code, buffers);
    default:
      // The connection requests are checked only after every fixed code has failed to match.
      if (IsConnectionRequest(code)) return AnswerConnectionRequest(backend.Connections(), code, buffers);
      return Fail(DriverError::InvalidParameter, "the main device does not take this request");
  }
}

}  // namespace zv::driver

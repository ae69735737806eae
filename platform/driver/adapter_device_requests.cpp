// Requests to an adapter device: medium, hardware addresses, capture mode and drop counts.
#include <cstring>

#include "platform/driver/device_requests.h"
#include "platform/driver/driver_reports.h"

namespace zv::driver {

namespace {

// Answers with the device's medium as a 4-byte value; the output area must hold at least 4 bytes.
bool AnswerMedium(AdapterDevice& device, const RequestBuffers& buffers) {
  if (buffers.out == nullptr || buffers.outLength < sizeof(uint32_t)) {
    return Fail(DriverError::InsufficientBuffer, "the output area is too small");
  }
  uint32_t medium = device.Medium();
  std::memcpy(buffers.out, &medium, sizeof medium);
  *buffers.bytesReturned = sizeof medium;
  return true;
}

// Which address an identifier asks for on a device of this medium; false when none.
bool AddressKind(uint32_t medium, uint32_t objectId, bool* permanent) {
  // A WAN device matches only the WAN identifiers, and every other medium matches the Ethernet
  // ones, so an Ethernet identifier sent to a WAN device is rejected.
  uint32_t permanentId = medium == ZV_MEDIUM_WAN ? kOidWanPermanentAddress : kOidEthernetPermanentAddress;
  uint32_t currentId = medium == ZV_MEDIUM_WAN ? kOidWanCurrentAddress : kOidEthernetCurrentAddress;
  *permanent = objectId == permanentId;
  return objectId == permanentId || objectId == currentId;
}

bool AnswerAddress(AdapterDevice& device, const RequestBuffers& buffers) {
  // Reply layout: the 4-byte object identifier, a 4-byte length equal to kHardwareAddressLength,
  // then the address bytes.
  constexpr uint32_t kReplySize = 2 * sizeof(uint32_t) + kHardwareAddressLength;
  uint32_t objectId = 0;
  if (buffers.in == nullptr || buffers.inLength < sizeof objectId) {
    return Fail(DriverError::InvalidParameter, "no object identifier");
  }
  std::memcpy(&objectId, buffers.in, sizeof objectId);
  bool permanent = false;
  // The identifier is checked before the output size, so an unknown identifier fails with
  // InvalidParameter even when the output area is also too small.
  if (!AddressKind(device.Medium(), objectId, &permanent)) {
    return Fail(DriverError::InvalidParameter, "unknown object identifier");
  }
  if (buffers.out == nullptr || buffers.outLength < kReplySize) {
    return Fail(DriverError::InsufficientBuffer, "the output area is too small");
  }
  HardwareAddress address{};
  // When the read fails, nothing is copied and false passes straight back to the caller.
  if (!device.ReadHardwareAddress(permanent, &address)) return false;
  uint32_t length = kHardwareAddressLength;
  std::memcpy(buffers.out, &objectId, sizeof objectId);
  std::memcpy(buffers.out + sizeof objectId, &length, sizeof length);
  std::memcpy(buffers.out + 2 * sizeof(uint32_t), address.data(), address.size());
  *buffers.bytesReturned = kReplySize;
  return true;
}

// Takes a 4-byte mode from the input and hands it to the device; no output is written, so
// bytesReturned keeps the caller's value.
bool AnswerCaptureMode(AdapterDevice& device, const RequestBuffers& buffers) {
  uint32_t mode = 0;
  if (buffers.in == nullptr || buffers.inLength < sizeof mode) {
    return Fail(DriverError::InvalidParameter, "no capture mode");
  }
  std::memcpy(&mode, buffers.in, sizeof mode);
  return device.SetCaptureMode(mode);
}

// Copies a whole DropCountsReply as it is; the output area must hold sizeof(DropCountsReply).
bool AnswerDropCounts(AdapterDevice& device, const RequestBuffers& buffers) {
  if (buffers.out == nullptr || buffers.outLength < sizeof(DropCountsReply)) {
    return Fail(DriverError::InsufficientBuffer, "the output area is too small");
  }
  DropCountsReply counts{};
  if (!device.ReadDropCounts(&counts)) return false;
  std::memcpy(buffers.out, &counts, sizeof counts);
  *buffers.bytesReturned = sizeof counts;
  return true;
}

}  // namespace

// Dispatches on the request code. Any code not listed fails with InvalidParameter, which is the
// error DriverError names for a code a device does not take.
bool AnswerAdapterDeviceRequest(AdapterDevice& device, uint32_t code, const RequestBuffers& buffers) {
  switch (code) {
    case kRequestMedium: return AnswerMedium(device, buffers);
    case kRequestAdapterAddress: return AnswerAddress(device, buffers);
    case kRequestCaptureMode: return AnswerCaptureMode(device, buffers);
    case kRequestDropCounts: return AnswerDropCounts(device, buffers);
    default: return Fail(DriverError::InvalidParameter, "an adapter device does not take this request");
  }
}

}  // namespace zv::driver

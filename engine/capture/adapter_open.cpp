/*
 * Opens and closes adapters through the capture driver. PsOpenAdapter asks PsGetAdapterDevice for
 * the adapter's own device; in driver mode 1 it binds the adapter and asks again. It then opens
 * that device into a new block, and QueryAdapterFacts fills in the medium and, for 802.3 and WAN
 * media, the hardware addresses. PsCloseAdapter closes the device, unbinds in driver mode 1 while
 * the driver still knows the adapter, and releases the block.
 */
#include "engine/capture/adapter_open.h"

#include <cstring>

#include "engine/addressbook/address_book.h"
#include "engine/capture/driver_connection.h"
#include "platform/driver/driver_requests.h"

namespace {

constexpr DWORD kDeviceReplyBufferSize = 1024;
constexpr DWORD kAddressQueryBufferSize = 1024;
constexpr DWORD kLocalAddressFlags = ZV_ADDRESS_SYSTEM | ZV_ADDRESS_READ_ONLY;
constexpr const char* kLocalAddressName = "Local Address";

// The device name as the driver takes it: the text and its NUL.
std::vector<BYTE> NameInput(const std::string& deviceName) {
  std::vector<BYTE> input(deviceName.begin(), deviceName.end());
  input.push_back(0);
  return input;
}

// Sends the NUL-terminated name with no output buffer; only whether the driver accepts it matters.
int NameRequest(DWORD code, const std::string& deviceName) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  std::vector<BYTE> input = NameInput(deviceName);
  DWORD returned = 0;
  bool accepted = PsDriverRequest(DriverHandle(), code, input.data(), static_cast<DWORD>(input.size()), nullptr, 0,
                                  &returned);
  return accepted ? PS_SUCCESS : PS_DRIVER_REFUSED;
}

bool QueryMedium(ZV_ADAPTER_OPEN_BLOCK* block) {
  DWORD medium = 0;
  DWORD returned = 0;
  bool answered = PsDriverRequest(block->Device, zv::driver::kRequestMedium, nullptr, 0, &medium, sizeof medium,
                                  &returned);
  // Any answer other than exactly one DWORD leaves Medium unchanged and stops all further fact
  // queries.
  if (!answered || returned != sizeof medium) return false;
  block->Medium = medium;
  return true;
}

enum class AddressAnswer { Refused, NoAddress, Address };

// Asks for one hardware address; on an answer, *entry is filled as a "Local Address".
AddressAnswer QueryAddress(ZV_ADAPTER_OPEN_BLOCK* block, DWORD objectId, DWORD flags, ZV_NETWORK_ADDRESS* entry) {
  // One buffer carries the query in and the answer out. The answer has a DWORD, then the address
  // length in the second DWORD, then the address bytes.
  std::vector<BYTE> buffer(kAddressQueryBufferSize, 0);
  zv::driver::AddressQuery query{objectId, sizeof query.Data, {}};
  std::memcpy(buffer.data(), &query, sizeof query);
  DWORD returned = 0;
  if (!PsDriverRequest(block->Device, zv::driver::kRequestAdapterAddress, buffer.data(), sizeof query, buffer.data(),
                       kAddressQueryBufferSize, &returned)) {
    return AddressAnswer::Refused;
  }
  DWORD length = 0;
  std::memcpy(&length, buffer.data() + sizeof(DWORD), sizeof length);
  constexpr DWORD kAnswerSize = 2 * sizeof(DWORD) + zv::driver::kHardwareAddressLength;
  // A short answer, or a length other than kHardwareAddressLength, counts as no address and leaves
  // *entry untouched.
  if (returned < kAnswerSize || length != zv::driver::kHardwareAddressLength) return AddressAnswer::NoAddress;
  *entry = MakeNetworkAddress(ZV_ADDRESS_MAC, flags, buffer.data() + 2 * sizeof(DWORD), kLocalAddressName,
                              block->Description);
  return AddressAnswer::Address;
}

// Medium and hardware addresses; none of it fails the open.
void QueryAdapterFacts(ZV_ADAPTER_OPEN_BLOCK* block) {
  if (!QueryMedium(block)) return;
  if (block->Medium != ZV_MEDIUM_802_3 && block->Medium != ZV_MEDIUM_WAN) return;
  bool wan = block->Medium == ZV_MEDIUM_WAN;
  DWORD permanentId = wan ? zv::driver::kOidWanPermanentAddress : zv::driver::kOidEthernetPermanentAddress;
  DWORD currentId = wan ? zv::driver::kOidWanCurrentAddress : zv::driver::kOidEthernetCurrentAddress;
  AddressAnswer permanent = QueryAddress(block, permanentId, kLocalAddressFlags, &block->PermanentAddress);
  // A refused permanent query skips the current one as well, but a permanent query that finds no
  // address still lets the current one run. Only the permanent address goes to the address book;
  // the current one is stored with flags 0.
  if (permanent == AddressAnswer::Refused) return;
  if (permanent == AddressAnswer::Address) AppendAddressBookEntry(block->PermanentAddress);
  QueryAddress(block, currentId, 0, &block->CurrentAddress);
}

}  // namespace

int PsGetAdapterDevice(const std::string& deviceName, std::string* adapterDevice) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  std::vector<BYTE> input = NameInput(deviceName);
  std::vector<BYTE> reply(kDeviceReplyBufferSize, 0);
  DWORD returned = 0;
  if (!PsDriverRequest(DriverHandle(), zv::driver::kRequestAdapterDevice, input.data(),
                       static_cast<DWORD>(input.size()), reply.data(), kDeviceReplyBufferSize, &returned)) {
    // A reply too large for the 1024-byte buffer gives PS_FAILURE. Any other refusal gives
    // PS_DRIVER_REFUSED, which PsOpenAdapter takes as its cue to bind.
    bool tooSmall = zv::driver::LastError() == zv::driver::DriverError::InsufficientBuffer;
    return tooSmall ? PS_FAILURE : PS_DRIVER_REFUSED;
  }
  constexpr size_t kHeader = sizeof(zv::driver::AdapterDeviceReply);
  // The name follows the reply header and must have at least one byte. strnlen limits it to the
  // bytes returned, so a name without a NUL stops at the end of the reply.
  if (returned <= kHeader || returned > reply.size()) return PS_DRIVER_REFUSED;
  const char* name = reinterpret_cast<const char*>(reply.data() + kHeader);
  // With a null adapterDevice the call only checks that the driver knows the adapter, which is how
  // PsCloseAdapter uses it.
  if (adapterDevice != nullptr) adapterDevice->assign(name, strnlen(name, returned - kHeader));
  return PS_SUCCESS;
}

int PsBindAdapter(const std::string& deviceName) { return NameRequest(zv::driver::kRequestBindAdapter, deviceName); }

int PsUnbindAdapter(const std::string& deviceName) {
  return NameRequest(zv::driver::kRequestUnbindAdapter, deviceName);
}

int PsOpenAdapter(const ZV_ADAPTER_INFO& info, ZV_ADAPTER_OPEN_BLOCK** block) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (block == nullptr) return PS_INVALID_PARAMETER;
  // The fixed fields are measured with strnlen, so a full 256-byte field without a NUL still gives
  // a bounded name.
  std::string deviceName(info.AdapterDeviceName, strnlen(info.AdapterDeviceName, sizeof info.AdapterDeviceName));
  std::string adapterDevice;
  int status = PsGetAdapterDevice(deviceName, &adapterDevice);
  if (status == PS_DRIVER_REFUSED && DriverMode() == 1 && PsBindAdapter(deviceName) == PS_SUCCESS) {
    status = PsGetAdapterDevice(deviceName, &adapterDevice);
  }
  if (status != PS_SUCCESS) return status;
  std::string description(info.AdapterDescription, strnlen(info.AdapterDescription, sizeof info.AdapterDescription));
  ZV_ADAPTER_OPEN_BLOCK* opened = CreateAdapterBlock(description, deviceName);
  opened->Device = zv::driver::OpenDevice(zv::driver::kDevicePrefix + adapterDevice);
  if (opened->Device == zv::driver::kInvalidDevice) {
    ReleaseAdapterBlock(opened);
    // Undoes the bind made above, if any; the unbind runs in either driver mode and its result is
    // ignored.
    PsUnbindAdapter(deviceName);
    return PS_FAILURE;
  }
  opened->ReadBuffer.assign(kAdapterReadBufferSize, 0);
  opened->Open = 1;
  *block = opened;
  QueryAdapterFacts(opened);
  return PS_SUCCESS;
}

int PsCloseAdapter(ZV_ADAPTER_OPEN_BLOCK* block) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (block == nullptr || block->Open == 0) return PS_SUCCESS;
  zv::driver::CloseDevice(block->Device);
  block->Device = zv::driver::kInvalidDevice;
  block->Open = 0;
  // In driver mode 1, the adapter is unbound only while the driver still has a device for it.
  if (DriverMode() == 1 && PsGetAdapterDevice(block->DeviceName, nullptr) == PS_SUCCESS) {
    PsUnbindAdapter(block->DeviceName);
  }
  ReleaseAdapterBlock(block);
  return PS_SUCCESS;
}

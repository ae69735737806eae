// The capture driver's request codes and the records they carry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/driver/driver_interface.h"

namespace zv::driver {

enum : uint32_t {
  // adapter device: address query record in, the same record out
  kRequestAdapterAddress = 0x80001c04,
  // main device: no input; out: the adapter list (UTF-16, see adapter_list_format.h)
  kRequestAdapterList = 0x80001c0c,
  // main device: no input; out: DWORD driver mode (1: adapters are bound on request and
  // listed from the settings store)
  kRequestDriverMode = 0x80001c10,
  // main device: in: adapter device name (UTF-8, NUL-terminated); out: AdapterDeviceReply
  // followed by the name to open the adapter's own device with
  kRequestAdapterDevice = 0x80001c14,
  // main device: in: adapter device name
  kRequestBindAdapter = 0x80001c18,
  kRequestUnbindAdapter = 0x80001c1c,
  // adapter device: in: DWORD capture mode (1 deliver frames, promiscuous; 0 deliver none)
  kRequestCaptureMode = 0x80001c20,
  // adapter device: no input; out: DropCountsReply, the frames lost since the device opened
  kRequestDropCounts = 0x80001c44,
  // adapter device: no input; out: DWORD medium (0 IEEE 802.3, 3 wide-area)
  kRequestMedium = 0x80001c40,
  // main device: the filter requests of driver_interface.h (ZV_IOCTL_...), kept as given

  // Connection requests, all to the main device (records in connection_records.h).
  // no input; out: ZV_CONNECTION_TABLE_SIZE
  kRequestConnectionTableSize = 0x80002400,
  // no input; out: DWORD byte count, then that many bytes of table entries (as many whole
  // entries as fit the output area)
  kRequestConnectionTable = 0x80002404,
  // in: DWORD connection id; out: the owner's path, NUL-terminated (at most
  // kOwnerPathAreaLength bytes with the NUL); no bytes when the driver has no path
  kRequestConnectionOwnerPath = 0x80002408,
  // in: DWORD connection id; the connection is reset
  kRequestCloseConnection = 0x8000240c,
  // in: DWORD 1 (on) or 0 (off), then the application path with its NUL
  kRequestMonitorApplication = 0x80002410,
  // in: the application path with its NUL; out: DWORD, non-zero while it is monitored
  kRequestApplicationMonitored = 0x80002414,
  // in: DWORD connection id, then DWORD whose lowest byte is 1 (on) or 0 (off)
  kRequestMonitorConnection = 0x80002418,
  // no input; out: ConnectionLossReply, the connection packets lost since the driver opened
  kRequestConnectionPacketsLost = 0x8000241c,
};

// Object identifiers of the address query.
enum : uint32_t {
  kOidEthernetPermanentAddress = 0x01010101,
  kOidEthernetCurrentAddress = 0x01010102,
  kOidWanPermanentAddress = 0x04010101,
  kOidWanCurrentAddress = 0x04010102,
};

constexpr size_t kHardwareAddressLength = 6;

#pragma pack(push, 1)
// Address query: in, the identifier, the room (14) and 14 zero bytes; out, the identifier,
// the length of the answer (6) and the address.
struct AddressQuery {
  uint32_t ObjectId;
  uint32_t Length;
  uint8_t Data[14];
};
static_assert(sizeof(AddressQuery) == 22);

// Reply of the adapter-device request, in front of the NUL-terminated device name.
struct AdapterDeviceReply {
  uint32_t NameLength;  // bytes of the name, without its NUL
  uint32_t Medium;
  uint32_t Reserved;
};
static_assert(sizeof(AdapterDeviceReply) == 12);

// Reply of the drop-count request: frames the adapter's device lost, counted since it opened.
struct DropCountsReply {
  uint32_t KernelDropped;     // no room left in the kernel's capture buffer
  uint32_t InterfaceDropped;  // dropped by the network interface or its driver
};
static_assert(sizeof(DropCountsReply) == 8);

struct ConnectionLossReply {
  uint32_t KernelDropped;  // frames of monitored traffic the kernel's capture buffer had no room for
  uint32_t QueueDropped;   // packets dropped because too many waited to be read
};
static_assert(sizeof(ConnectionLossReply) == 8);
#pragma pack(pop)

// Prefix of an adapter's own device name; the rest is the adapter's device name.
constexpr const char* kAdapterDevicePrefix = "Zelvoran_";

}  // namespace zv::driver

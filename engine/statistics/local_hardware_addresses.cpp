/*
 * Gathers the hardware addresses of the open adapters and tests a frame's address against them by
 * comparing six bytes.
 */
#include "engine/statistics/local_hardware_addresses.h"

#include <algorithm>
#include <cstring>

#include "engine/capture/open_adapters.h"

namespace {

void Add(LocalHardwareAddresses& local, const ZV_NETWORK_ADDRESS& entry) {
  HardwareAddress address;
  // Copies only the first six bytes of the adapter's address field.
  std::memcpy(address.data(), entry.Address, address.size());
  local.push_back(address);
}

}  // namespace

LocalHardwareAddresses CollectLocalHardwareAddresses() {
  LocalHardwareAddresses local;
  for (const ZV_ADAPTER_OPEN_BLOCK* adapter : OpenAdapters()) {
    Add(local, adapter->PermanentAddress);
    Add(local, adapter->CurrentAddress);
  }
  return local;
}

bool IsLocalHardwareAddress(const LocalHardwareAddresses& local, const BYTE* address) {
  return std::any_of(local.begin(), local.end(), [address](const HardwareAddress& entry) {
    // A linear scan; address must point to at least six readable bytes.
    return std::memcmp(entry.data(), address, entry.size()) == 0;
  });
}

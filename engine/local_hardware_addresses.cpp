/*
 * Copies the permanent and current hardware addresses of each open adapter into a list, then tells
 * whether a frame's address matches any entry, byte by byte.
 */
#include "engine/local_hardware_addresses.h"

#include <algorithm>
#include <cstring>

#include "engine/open_adapters.h"

namespace {

void AddReported(LocalHardwareAddresses& local, const ZV_NETWORK_ADDRESS& entry) {
  HardwareAddress address;
  std::memcpy(address.data(), entry.Address, address.size());
  // Duplicates are kept: an adapter whose permanent and current addresses are equal gives two
  // equal entries.
  if (address != HardwareAddress{}) local.push_back(address);
}

}  // namespace

LocalHardwareAddresses CollectLocalHardwareAddresses() {
  LocalHardwareAddresses local;
  for (const ZV_ADAPTER_OPEN_BLOCK* adapter : OpenAdapters()) {
    AddReported(local, adapter->PermanentAddress);
    AddReported(local, adapter->CurrentAddress);
  }
  return local;
}

bool IsLocalHardwareAddress(const LocalHardwareAddresses& local, const BYTE* address) {
  return std::any_of(local.begin(), local.end(), [address](const HardwareAddress& entry) {
    // address must point to at least as many bytes as one HardwareAddress holds.
    return std::memcmp(entry.data(), address, entry.size()) == 0;
  });
}

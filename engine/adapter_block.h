// The record of an adapter that packets come from or are sent on. Opened adapters get
// their device and addresses from the capture driver; files and composed frames use
// detached blocks that are never opened. Every packet holds one reference to its block.
#pragma once

#include <atomic>
#include <string>

#include "sdk/zvsdk.h"

struct ZV_ADAPTER_OPEN_BLOCK {
  std::string Description;  // shown in the packet list's adapter column
  std::string DeviceName;
  ZV_NETWORK_ADDRESS PermanentAddress{};  // type MAC, flags 3, "Local Address"; zero until reported
  ZV_NETWORK_ADDRESS CurrentAddress{};    // the same with flags 0
  DWORD Medium = ZV_MEDIUM_802_3;
  std::atomic<int> ReferenceCount{1};
  BYTE Open = 0;
};

// A block with reference count 1 that is not open.
ZV_ADAPTER_OPEN_BLOCK* CreateAdapterBlock(const std::string& description, const std::string& deviceName);
// New reference count. Safe from any thread.
int ReferenceAdapterBlock(ZV_ADAPTER_OPEN_BLOCK* block);
// New reference count; the last release frees the block. Safe from any thread.
int ReleaseAdapterBlock(ZV_ADAPTER_OPEN_BLOCK* block);

// The record of an adapter that packets come from or are sent on. Opened adapters get
// their device and addresses from the capture driver; files and composed frames use
// detached blocks that are never opened. Every packet holds one reference to its block.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/driver/capture_driver.h"
#include "sdk/zvsdk.h"

// Bytes of an opened adapter's read buffer: one capture header and one frame.
constexpr size_t kAdapterReadBufferSize = 131072;

struct ZV_ADAPTER_OPEN_BLOCK {
  std::string Description;  // shown in the packet list's adapter column
  std::string DeviceName;
  ZV_NETWORK_ADDRESS PermanentAddress{};  // type MAC, flags 3, "Local Address"; zero until reported
  ZV_NETWORK_ADDRESS CurrentAddress{};    // the same with flags 0
  DWORD Medium = ZV_MEDIUM_802_3;
  std::atomic<int> ReferenceCount{1};
  BYTE Open = 0;
  zv::driver::DeviceHandle Device = zv::driver::kInvalidDevice;  // the adapter's own device while open
  std::vector<BYTE> ReadBuffer;  // kAdapterReadBufferSize bytes once opened; frame reads land here
  DWORD BytesReturned = 0;       // of the last frame read
  std::atomic<bool> ReadsEnded{false};  // the adapter disappeared while capturing
  std::atomic<uint64_t> DroppedFrames{0};  // frames read that could not become packet records
};

// A block with reference count 1 that is not open.
ZV_ADAPTER_OPEN_BLOCK* CreateAdapterBlock(const std::string& description, const std::string& deviceName);
// New reference count. Safe from any thread.
int ReferenceAdapterBlock(ZV_ADAPTER_OPEN_BLOCK* block);
// New reference count; the last release frees the block. Safe from any thread.
int ReleaseAdapterBlock(ZV_ADAPTER_OPEN_BLOCK* block);

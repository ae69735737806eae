// Listing the adapters and keeping the user's choice.
#pragma once

#include <vector>

#include "engine/capture/adapter_info.h"

// Bytes offered to the driver for its adapter list.
constexpr size_t kAdapterListBufferSize = 307200;

// Driver mode 0: appends the driver's adapters to `list` (not emptied first).
// Driver mode 1: `list` becomes the network adapters of the settings store.
// PS_NOT_INITIALIZED when the engine is not ready or the driver closed;
// PS_ENUMERATE_ADAPTERS_FAILED on failure (complete entries stay).
int PsEnumerateAdapters(std::vector<ZV_ADAPTER_INFO>& list);

// PS_NOT_INITIALIZED when not ready; PS_CAPTURE_RUNNING while adapters are open for capture;
// else the selection becomes a copy of `list` and PS_SUCCESS.
int PsSelectAdapters(const std::vector<ZV_ADAPTER_INFO>& list);

// The adapters the user chose, in order. Changed only while no capture thread runs.
const std::vector<ZV_ADAPTER_INFO>& SelectedAdapters();

// Opening an adapter for capture: its own device from the driver (binding it first in
// driver mode 1), its read buffer, medium and hardware addresses.
#pragma once

#include <string>

#include "engine/capture/adapter_info.h"
#include "engine/packets/adapter_block.h"

// 0 with the new block (reference count 1, open) in *block; 3 when the engine is not ready
// or the driver closed; 1 or 11 when the driver has no device for the adapter (after a
// refused bind in driver mode 1, 11); 1 when the adapter's device cannot be opened;
// 17 without a place for the block.
// Each successful open appends the adapter's permanent address to the address book as
// "Local Address".
int PsOpenAdapter(const ZV_ADAPTER_INFO& info, ZV_ADAPTER_OPEN_BLOCK** block);
// 3 when the engine is not ready or the driver closed. An open block is closed (unbound in
// driver mode 1) and the engine's reference released; a block that is not open is left alone. 0.
int PsCloseAdapter(ZV_ADAPTER_OPEN_BLOCK* block);

// The name of the adapter's own device: 0; 1 when the driver's answer did not fit; 11
// when the driver does not know the adapter (3 while the driver is closed).
int PsGetAdapterDevice(const std::string& deviceName, std::string* adapterDevice);
// 0 when the driver accepted the request, 11 when it refused it (3 while the driver is closed).
int PsBindAdapter(const std::string& deviceName);
int PsUnbindAdapter(const std::string& deviceName);

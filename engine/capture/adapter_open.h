// Opening an adapter for capture: its own device from the driver (binding it first in
// driver mode 1), its read buffer, medium and hardware addresses.
#pragma once

#include <string>

#include "engine/capture/adapter_info.h"
#include "engine/packets/adapter_block.h"

// PS_SUCCESS with the new block (reference count 1, open) in *block; PS_NOT_INITIALIZED when
// the engine is not ready or the driver closed; PS_FAILURE or PS_DRIVER_REFUSED when the
// driver has no device for the adapter (after a refused bind in driver mode 1,
// PS_DRIVER_REFUSED); PS_FAILURE when the adapter's device cannot be opened;
// PS_INVALID_PARAMETER without a place for the block.
// Each successful open appends the adapter's permanent address to the address book as
// "Local Address".
int PsOpenAdapter(const ZV_ADAPTER_INFO& info, ZV_ADAPTER_OPEN_BLOCK** block);
// PS_NOT_INITIALIZED when the engine is not ready or the driver closed. An open block is
// closed (unbound in driver mode 1) and the engine's reference released; a block that is
// not open is left alone. PS_SUCCESS.
int PsCloseAdapter(ZV_ADAPTER_OPEN_BLOCK* block);

// The name of the adapter's own device: PS_SUCCESS; PS_FAILURE when the driver's answer did
// not fit; PS_DRIVER_REFUSED when the driver does not know the adapter (PS_NOT_INITIALIZED
// while the driver is closed).
int PsGetAdapterDevice(const std::string& deviceName, std::string* adapterDevice);
// PS_SUCCESS when the driver accepted the request, PS_DRIVER_REFUSED when it refused it
// (PS_NOT_INITIALIZED while the driver is closed).
int PsBindAdapter(const std::string& deviceName);
int PsUnbindAdapter(const std::string& deviceName);

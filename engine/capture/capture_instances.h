// Capture instances: the receivers of captured packets, and the adapters' capture mode,
// which is 1 while at least one instance exists.
#pragma once

#include "engine/packets/adapter_block.h"
#include "sdk/zvsdk.h"

// Host slot 3. PS_NOT_INITIALIZED when the engine is not ready; PS_FAILURE without a
// request, callback or place for the instance; PS_INSUFFICIENT_MEMORY when out of memory.
// Appends the instance (under InstanceLock), then switches the open adapters' capture mode
// to 1.
int PsRegisterPacketListener(const ZV_CAPTURE_LISTENER* request, void* userData, ZV_CAPTURE_INSTANCE** instance);
// Host slot 4. PS_NOT_INITIALIZED when the engine is not ready; PS_NOT_FOUND for an empty or
// unknown instance; PS_SUCCESS when removed and freed. When no instance is left, the capture
// mode becomes 0.
int PsUnregisterPacketListener(ZV_CAPTURE_INSTANCE* instance);

// Calls every instance's callback, in registration order, under InstanceLock. A callback
// keeping the packet takes its own reference. Callbacks run on the capture thread, must
// only queue the packet, and must not register or remove instances. PS_NOT_INITIALIZED when
// not ready.
int PsDeliverPacket(ZV_CATPURE_DATA_PACKET* packet);

// Sets the capture mode on every open adapter (results ignored); PS_NOT_INITIALIZED when not
// ready.
int PsSetCaptureMode(DWORD value);
// PS_NOT_INITIALIZED when not ready; PS_DRIVER_REFUSED when the block is not open; PS_SUCCESS
// when the driver accepted the mode, PS_FAILURE when not.
int PsSetAdapterCaptureMode(ZV_ADAPTER_OPEN_BLOCK* block, DWORD value);

// True while at least one capture instance exists.
bool HasCaptureInstances();

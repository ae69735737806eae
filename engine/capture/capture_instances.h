// Capture instances: the receivers of captured packets, and the adapters' capture mode,
// which is 1 while at least one instance exists.
#pragma once

#include "engine/packets/adapter_block.h"
#include "sdk/zvsdk.h"

// Host slot 3. 3 when the engine is not ready; 1 without a request, callback or place for
// the instance; 9 when out of memory. Appends the instance (under InstanceLock), then
// switches the open adapters' capture mode to 1.
int PsRegisterPacketListener(const ZV_CAPTURE_LISTENER* request, void* userData, ZV_CAPTURE_INSTANCE** instance);
// Host slot 4. 3 when the engine is not ready; 13 for an empty or unknown instance; 0 when
// removed and freed. When no instance is left, the capture mode becomes 0.
int PsUnregisterPacketListener(ZV_CAPTURE_INSTANCE* instance);

// Calls every instance's callback, in registration order, under InstanceLock. A callback
// keeping the packet takes its own reference. Callbacks run on the capture thread, must
// only queue the packet, and must not register or remove instances. 3 when not ready.
int PsDeliverPacket(ZV_CATPURE_DATA_PACKET* packet);

// Sets the capture mode on every open adapter (results ignored); 3 when not ready.
int PsSetCaptureMode(DWORD value);
// 3 when not ready; 11 when the block is not open; 0 when the driver accepted the mode, 1 when not.
int PsSetAdapterCaptureMode(ZV_ADAPTER_OPEN_BLOCK* block, DWORD value);

// True while at least one capture instance exists.
bool HasCaptureInstances();

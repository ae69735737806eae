// Connection listeners: receivers of the connection packets that the connection monitor
// thread reads from the driver. The thread runs while at least one listener is registered.
#pragma once

#include <vector>

#include "sdk/zvsdk.h"

struct ZV_CONNECTION_CAPTURE_TABLE {
  PS_CONNECTION_CALLBACK Callback;
  void* UserData;
};

// Appends the listener; the first one starts the monitor thread. PS_NOT_INITIALIZED when
// the engine or the driver is not ready, PS_INVALID_PARAMETER without a callback,
// PS_INSUFFICIENT_MEMORY when the thread cannot start.
int PsRegisterConnectionListener(PS_CONNECTION_CALLBACK callback, void* userData);
// Removes the first listener with that callback: PS_SUCCESS, or PS_FAILURE when there is
// none. Removing the last one stops the thread: PS_TIMEOUT when it has not ended within 30
// seconds (it is left running). PS_NOT_INITIALIZED before the engine is ready.
int PsUnregisterConnectionListener(PS_CONNECTION_CALLBACK callback);

// Calls every listener in registration order, inside ListenerLock. Listeners that want to
// keep the packet take a reference.
void PsDeliverConnectionPacket(CAPTURE_CONNECTION_PACKET* packet);

// Whether the monitor thread runs now.
bool ConnectionMonitorRunning();

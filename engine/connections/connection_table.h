// The driver's connection table: reading it and tidying it for display.
#pragma once

#include "platform/driver/connection_records.h"
#include "sdk/zvsdk.h"

// Without entries (null): *count becomes the driver's entry count. With entries: up to
// *count entries are copied there, *count unchanged. *value1 and *value2 (may be null)
// receive the two further values of the size answer. PS_NOT_INITIALIZED when the engine
// or the driver is not ready; PS_FAILURE when the size answer is short or the table
// answer holds no entries.
int PsGetConnections(HOOKPROC_NETWORKCONNECTION* entries, DWORD* count, DWORD* value1, DWORD* value2);

// Marks listening endpoints and hides duplicate bare endpoints (state ZV_CONNECTION_HIDDEN)
// among the TCP entries that share an endpoint key. Always PS_SUCCESS.
int PsTidyConnections(HOOKPROC_NETWORKCONNECTION* entries, DWORD count);

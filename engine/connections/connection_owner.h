// Naming the process that owns a connection.
#pragma once

#include <string>

#include "platform/driver/connection_records.h"
#include "sdk/zvsdk.h"

// The full path of the process's executable (the target of /proc/<pid>/exe). PS_FAILURE
// when the process is gone or may not be looked into.
int PsGetProcessImagePath(DWORD processId, std::string* path);

// The text by which an entry's owner is shown and grouped: "Unknown" without a process
// name; the owner's path from the driver or from the process, else the process name, or
// "System", or "name(<pid>d,<pid in hex>)" when nothing better is known. PS_NOT_INITIALIZED
// when the driver is not ready and the entry needs it.
int PsGetConnectionOwnerName(const HOOKPROC_NETWORKCONNECTION& entry, std::string* text);

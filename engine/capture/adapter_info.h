// An adapter as enumeration lists it and the user selects it.
#pragma once

#include "sdk/zvsdk.h"

constexpr size_t kAdapterTextSize = 256;  // each text: at most 255 bytes and its NUL

struct ZV_ADAPTER_INFO {
  char AdapterDescription[kAdapterTextSize];  // shown to the user; may be empty
  char AdapterDeviceName[kAdapterTextSize];   // the name the driver opens the adapter by
  char AdapterDriverName[kAdapterTextSize];   // second name of the driver's list; empty from the registry
};

// The network adapters recorded in the settings store, under
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\{4D36E972-E325-11CE-BFC1-08002BE10318}:
// one subkey per adapter with its description in "DriverDesc" and, in its "Linkage"
// subkey, its device name as the text of "Export".
#pragma once

#include <vector>

#include "engine/capture/adapter_info.h"

constexpr const char* kNetworkClassKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// `list` becomes the adapters of the class key that have a readable "Export", in subkey
// order: PS_SUCCESS, or PS_ENUMERATE_ADAPTERS_FAILED (empty list) when the class key is missing.
int ReadRegistryAdapters(std::vector<ZV_ADAPTER_INFO>& list);

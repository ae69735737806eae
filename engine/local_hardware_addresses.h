// The hardware addresses that make a captured frame outbound or inbound: the permanent
// and current addresses of the adapters the engine holds open.
#pragma once

#include <vector>

#include "engine/station_statistics.h"

using LocalHardwareAddresses = std::vector<HardwareAddress>;

// Both addresses of every open adapter, in opening order; an address not reported yet
// (all zero) is left out. Main thread only, like OpenAdapters().
LocalHardwareAddresses CollectLocalHardwareAddresses();

bool IsLocalHardwareAddress(const LocalHardwareAddresses& local, const BYTE* address);

// The hardware addresses that make a captured frame outbound or inbound: the permanent
// and current addresses of the adapters the engine holds open.
#pragma once

#include <vector>

#include "engine/statistics/station_statistics.h"

using LocalHardwareAddresses = std::vector<HardwareAddress>;

// Both addresses of every open adapter, in opening order, all-zero ones too (a loopback
// adapter's frames carry its zero address). Main thread only, like OpenAdapters().
LocalHardwareAddresses CollectLocalHardwareAddresses();

bool IsLocalHardwareAddress(const LocalHardwareAddresses& local, const BYTE* address);

// The limit on the bytes of packets the analysis windows keep, stored in the settings.
#pragma once

#include "sdk/zvsdk.h"

constexpr DWORD kDefaultMemoryLimit = 52428800;  // 50 MiB
constexpr DWORD kSmallestMemoryLimit = 5242880;  // 5 MiB
constexpr DWORD kLargestMemoryLimitKiB = 4194303;

// The stored limit, the default when none is stored, raised to the smallest limit.
void PsReadMaxMemoryUsage(DWORD* limit);
// Stores the limit; failures are ignored.
void PsWriteMaxMemoryUsage(DWORD limit);

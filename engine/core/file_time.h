// FILETIME records (100 ns units since 1601-01-01 UTC, as two DWORDs) and 64-bit values.
#pragma once

#include <cstdint>

#include "sdk/zvsdk.h"

inline uint64_t FileTimeValue(const FILETIME& time) {
  return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

inline FILETIME FileTimeFromValue(uint64_t value) {
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

/*
 * Reads and writes the packet memory limit as a DWORD value under the program's settings key,
 * creating the key when it is missing.
 */
#include "engine/packets/memory_limit.h"

#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"

namespace {
constexpr const char* kMaxMemoryUsageValue = "MaxMemoryUsage";
}

void PsReadMaxMemoryUsage(DWORD* limit) {
  *limit = kDefaultMemoryLimit;
  // If the key is missing and cannot be created, *limit keeps the default.
  if (!zv::settings::KeyExists(kZelvoranKey) && !zv::settings::CreateKey(kZelvoranKey)) return;
  // A stored value below kSmallestMemoryLimit is raised to it: 1000000 reads back as 5242880. No
  // upper bound is applied here.
  if (auto stored = zv::settings::ReadDword(kZelvoranKey, kMaxMemoryUsageValue)) {
    *limit = *stored < kSmallestMemoryLimit ? kSmallestMemoryLimit : *stored;
  }
}

void PsWriteMaxMemoryUsage(DWORD limit) {
  if (!zv::settings::KeyExists(kZelvoranKey) && !zv::settings::CreateKey(kZelvoranKey)) return;
  zv::settings::WriteDword(kZelvoranKey, kMaxMemoryUsageValue, limit);
}

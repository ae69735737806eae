// Reading the adapter list the driver returns: entries of three UTF-16LE strings
// (description, driver name, device name), each in a slot of 4 x (characters + 1) bytes
// of which only the first half is the string; a first string that is empty ends the list.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/capture/adapter_info.h"

// Appends the complete entries of the list to `adapters` (each text converted to UTF-8
// and cut to 255 bytes). PS_SUCCESS when the list ended properly; PS_ENUMERATE_ADAPTERS_FAILED
// when an entry lacks its driver or device name or runs past the buffer (the entries before
// it stay appended).
int WalkAdapterList(const BYTE* list, size_t size, std::vector<ZV_ADAPTER_INFO>& adapters);

// The text zvcli prints for a capture profile file.
#pragma once

#include <cstdio>
#include <vector>

#include "sdk/zvsdk.h"

// Prints the profile held in file (which passed the profile checks): its name and
// revision, protocol colours and marks, disabled tree nodes, filter tables and switches,
// and the rule tree. Protocols of rules are resolved against the registered protocols.
// False when a section was cut short (what could be read is printed, the rest says so).
bool PrintProfile(std::FILE* out, const std::vector<BYTE>& file);

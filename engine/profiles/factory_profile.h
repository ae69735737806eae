// The factory profile: the complete profile file that new and restored profiles start
// from (revision 4, 4090 bytes, no rule tree, no name block). See docs/profiles.md.
#pragma once

#include <vector>

#include "sdk/zvsdk.h"

// The factory profile's bytes (never empty).
const std::vector<BYTE>& FactoryProfile();

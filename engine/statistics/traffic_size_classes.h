// The six frame size classes of the size distribution, by captured length.
#pragma once

#include "sdk/zvsdk.h"

constexpr int kSizeClassCount = 6;

// "< 64", "64 - 127", "128 - 255", "256 - 511", "512 - 1023", "> 1023".
extern const char* const kSizeClassLabels[kSizeClassCount];

// 0 below 64 bytes, 1 below 128, 2 below 256, 3 below 512, 4 below 1024, else 5.
int SizeClassOf(DWORD capturedLength);

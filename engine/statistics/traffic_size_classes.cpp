/*
 * Sorts captured frame lengths into six size classes and holds the display label of each class.
 */
#include "engine/statistics/traffic_size_classes.h"

const char* const kSizeClassLabels[kSizeClassCount] = {"< 64",       "64 - 127",   "128 - 255",
                                                        "256 - 511",  "512 - 1023", "> 1023"};

int SizeClassOf(DWORD capturedLength) {
  constexpr DWORD kClassEnds[kSizeClassCount - 1] = {64, 128, 256, 512, 1024};
  int sizeClass = 0;
  while (sizeClass < kSizeClassCount - 1 && capturedLength >= kClassEnds[sizeClass]) ++sizeClass;
  return sizeClass;
}

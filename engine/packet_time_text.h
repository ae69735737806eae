// The capture time of a packet as the packet list and the exports show it: UTC, to the
// millisecond, "%d-%02d-%02d %02d:%02d:%02d.%03d".
#pragma once

#include <cstddef>

#include "engine/file_time.h"

constexpr size_t kPacketTimeTextSize = 32;

// Writes the text with its terminating NUL; returns its length. A time beyond what the
// calendar can show prints as all zeros ("0-00-00 00:00:00.000").
int FormatPacketTime(const FILETIME& time, char (&text)[kPacketTimeTextSize]);

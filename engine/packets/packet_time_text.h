// The capture time of a packet as the packet list and the exports show it: UTC, to the
// millisecond, "%d-%02d-%02d %02d:%02d:%02d.%03d".
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/file_time.h"

constexpr size_t kPacketTimeTextSize = 32;

// Writes the text with its terminating NUL; returns its length. A time beyond what the
// calendar can show prints as all zeros ("0-00-00 00:00:00.000").
int FormatPacketTime(const FILETIME& time, char (&text)[kPacketTimeTextSize]);

// The same texts for a stream of packets: the text up to the second is kept from the last
// packet, so packets of one second cost only their milliseconds.
class PacketTimeFormatter {
 public:
  // Valid until the next call.
  std::string_view Format(const FILETIME& time);

 private:
  uint64_t second_ = 0;
  bool valid_ = false;  // text_ holds the calendar text of second_
  char text_[kPacketTimeTextSize] = {};
  size_t length_ = 0;
};

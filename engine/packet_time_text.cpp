#include "engine/packet_time_text.h"

#include <cstdio>

#include "platform/time_utils.h"

// Converts the FILETIME to a UTC calendar and prints its fields into the caller's fixed buffer.
int FormatPacketTime(const FILETIME& time, char (&text)[kPacketTimeTextSize]) {
  zv::platform::UtcCalendar calendar{};
  // A failed conversion zeroes the calendar rather than printing whatever fields it left.
  if (!zv::platform::FileTimeToUtcCalendar(FileTimeValue(time), &calendar)) calendar = {};
  return std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d", calendar.year, calendar.month,
                       calendar.day, calendar.hour, calendar.minute, calendar.second, calendar.millisecond);
}

/*
 * Turns FILETIME values into the packet time text. FormatTime converts a value through the UTC
 * calendar and prints it. PacketTimeFormatter keeps the last text and its second, so a later time
 * in the same second only rewrites the three millisecond digits at the end.
 */
#include "engine/packets/packet_time_text.h"

#include <cstdio>

#include "platform/time_utils.h"

namespace {

// FILETIME counts 100-nanosecond ticks, so a second is 10,000,000 ticks and a millisecond is
// 10,000.
constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerMillisecond = 10000;

// The text of a FILETIME value; false when it lies beyond the calendar (all zeros then).
bool FormatTime(uint64_t value, char (&text)[kPacketTimeTextSize], int* length) {
  zv::platform::UtcCalendar calendar{};
  bool valid = zv::platform::FileTimeToUtcCalendar(value, &calendar);
  // A rejected value prints from a zeroed calendar, so no field that the conversion filled in part
  // is shown.
  if (!valid) calendar = {};
  *length = std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d", calendar.year, calendar.month,
                          calendar.day, calendar.hour, calendar.minute, calendar.second, calendar.millisecond);
  return valid;
}

}  // namespace

int FormatPacketTime(const FILETIME& time, char (&text)[kPacketTimeTextSize]) {
  int length = 0;
  FormatTime(FileTimeValue(time), text, &length);
  return length;
}

std::string_view PacketTimeFormatter::Format(const FILETIME& time) {
  uint64_t value = FileTimeValue(time);
  uint64_t second = value / kTicksPerSecond;
  // A new second needs the full format. So does a first call, or a previous text that was the
  // all-zero fallback, because patching only the milliseconds would keep the wrong date.
  if (second != second_ || !valid_) {
    int length = 0;
    valid_ = FormatTime(value, text_, &length);
    length_ = static_cast<size_t>(length);
    second_ = second;
    return std::string_view(text_, length_);
  }
  // Example: 4,560,000 ticks past the second gives 456 ms, written as '4', '5', '6' into the last
  // three characters, which the %03d field always fills.
  unsigned millisecond = static_cast<unsigned>(value % kTicksPerSecond / kTicksPerMillisecond);
  text_[length_ - 3] = static_cast<char>('0' + millisecond / 100);
  text_[length_ - 2] = static_cast<char>('0' + millisecond / 10 % 10);
  text_[length_ - 1] = static_cast<char>('0' + millisecond % 10);
  return std::string_view(text_, length_);
}

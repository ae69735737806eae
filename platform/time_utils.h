// Time: FILETIME values (100 ns units since 1601-01-01 UTC), UTC calendars, tick counts.
#pragma once

#include <cstdint>

namespace zv::platform {

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;  // 1970-01-01 as FILETIME

uint64_t CurrentFileTime();
uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
// Seconds and sub-second 100 ns units since 1970 (FILETIMEs before 1970 give negative seconds).
void UnixFromFileTime(uint64_t fileTime, int64_t* seconds, uint32_t* hundredNanoseconds);

struct UtcCalendar {
  int year;
  int month;      // 1..12
  int dayOfWeek;  // 0 = Sunday
  int day;        // 1..31
  int hour;
  int minute;
  int second;
  int millisecond;
};
// False when the value lies beyond what the calendar can show (year above 30827).
bool FileTimeToUtcCalendar(uint64_t fileTime, UtcCalendar* out);

// Milliseconds of a monotonic clock (wraps like a 32-bit tick count).
uint32_t TickCount();

}  // namespace zv::platform

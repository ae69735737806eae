/*
 * Converts between FILETIME ticks (100 ns units since 1601-01-01 UTC), Unix seconds and a UTC
 * calendar breakdown, and reads the realtime and monotonic clocks. CurrentFileTime reads the
 * realtime clock and passes it through FileTimeFromUnix. FileTimeToUtcCalendar splits ticks into
 * whole days and a second of the day. YearAndDayOfYear then peels off 400-year cycles, centuries,
 * four-year groups and years, and MonthAndDay walks the month lengths. Nothing is kept between
 * calls.
 */
#include "platform/time_utils.h"

#include <time.h>

#include <algorithm>
#include <limits>

namespace zv::platform {

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;  // 100 ns units
constexpr uint64_t kTicksPerMillisecond = 10000;
constexpr uint64_t kSecondsPerDay = 86400;
// 11644473600 seconds separate 1601-01-01 from 1970-01-01, so a Unix second count plus this value
// gives seconds since 1601.
constexpr int64_t kUnixEpochSeconds = static_cast<int64_t>(kFileTimeUnixEpoch / kTicksPerSecond);

// Gregorian periods counted from 1601-01-01, the first day of a 400-year cycle.
constexpr uint64_t kDaysPer400Years = 146097;
constexpr uint64_t kDaysPerCentury = 36524;  // one more in the cycle's last century
constexpr uint64_t kDaysPer4Years = 1461;    // one less in a century's last group
constexpr uint64_t kDaysPerYear = 365;       // one more in a group's last year
constexpr int kLastCalendarYear = 30827;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Splits days since 1601-01-01 into the year and the day within it (0-based).
void YearAndDayOfYear(uint64_t days, int* year, int* dayOfYear) {
  uint64_t cycles = days / kDaysPer400Years;
  days %= kDaysPer400Years;
  // The last day of a cycle is the leap day of its fourth century, which has 36525 days. Day
  // 146096 divides to 4 centuries; the clamp to 3 leaves day 36524 of the last century instead.
  uint64_t centuries = std::min<uint64_t>(days / kDaysPerCentury, 3);
  days -= centuries * kDaysPerCentury;
  uint64_t groups = days / kDaysPer4Years;
  days %= kDaysPer4Years;
  // The same clamp applies to a group's last year, which is a leap year. Day 1460 of a group
  // divides to 4, is clamped to 3 and becomes day 365, December 31.
  uint64_t years = std::min<uint64_t>(days / kDaysPerYear, 3);
  days -= years * kDaysPerYear;
  *year = static_cast<int>(1601 + cycles * 400 + centuries * 100 + groups * 4 + years);
  *dayOfYear = static_cast<int>(days);
}

void MonthAndDay(int year, int dayOfYear, int* month, int* day) {
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int index = 0;
  // December is never tested, so whatever days remain land in it. For example, day 59 of a leap
  // year leaves 28 after January, which is below February's 29, giving February 29. In a common
  // year, the same day steps past February's 28 and gives March 1.
  for (; index < 11; ++index) {
    int length = kMonthDays[index] + (index == 1 && IsLeapYear(year) ? 1 : 0);
    if (dayOfYear < length) break;
    dayOfYear -= length;
  }
  *month = index + 1;
  *day = dayOfYear + 1;
}

}  // namespace

uint64_t CurrentFileTime() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return FileTimeFromUnix(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

uint64_t FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
  // Leaves room for the largest nanosecond count (below 5 s) without overflow.
  constexpr int64_t kLastSeconds =
      static_cast<int64_t>(std::numeric_limits<uint64_t>::max() / kTicksPerSecond) - kUnixEpochSeconds - 5;
  // Any time before 1601 saturates to 0.
  if (seconds < -kUnixEpochSeconds) return 0;
  // Times too late to fit in 64 bits of ticks saturate to the largest value.
  if (seconds > kLastSeconds) return std::numeric_limits<uint64_t>::max();
  uint64_t sinceEpoch = static_cast<uint64_t>(seconds + kUnixEpochSeconds);
  // Nanoseconds are truncated to whole ticks. A nanosecond count of up to 4294967295 adds under 5
  // s, which is why kLastSeconds keeps that margin.
  return sinceEpoch * kTicksPerSecond + nanoseconds / 100;
}

void UnixFromFileTime(uint64_t fileTime, int64_t* seconds, uint32_t* hundredNanoseconds) {
  uint64_t wholeSeconds = fileTime / kTicksPerSecond;
  *hundredNanoseconds = static_cast<uint32_t>(fileTime % kTicksPerSecond);
  *seconds = static_cast<int64_t>(wholeSeconds) - kUnixEpochSeconds;
}

bool FileTimeToUtcCalendar(uint64_t fileTime, UtcCalendar* out) {
  uint64_t totalSeconds = fileTime / kTicksPerSecond;
  uint64_t days = totalSeconds / kSecondsPerDay;
  uint64_t secondOfDay = totalSeconds % kSecondsPerDay;
  int year = 0;
  int dayOfYear = 0;
  YearAndDayOfYear(days, &year, &dayOfYear);
  // out is left untouched when the year is past the limit.
  if (year > kLastCalendarYear) return false;
  out->year = year;
  MonthAndDay(year, dayOfYear, &out->month, &out->day);
  // Day 0 gives 1 (Monday) under the 0 = Sunday numbering.
  out->dayOfWeek = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->hour = static_cast<int>(secondOfDay / 3600);
  out->minute = static_cast<int>(secondOfDay / 60 % 60);
  out->second = static_cast<int>(secondOfDay % 60);
  // The ticks left within the second, at 10000 per millisecond, are truncated to whole
  // milliseconds.
  out->millisecond = static_cast<int>(fileTime % kTicksPerSecond / kTicksPerMillisecond);
  return true;
}

uint32_t TickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  // Only the low 32 bits are kept, so the count wraps about every 49.7 days.
  return static_cast<uint32_t>(milliseconds);
}

}  // namespace zv::platform

/*
 * Checks conversions between file times, which count 100-nanosecond units from 1601-01-01 UTC, and
 * Unix seconds with a sub-second fraction. It also checks the breakdown into a UTC calendar up to
 * year 30827, clamping of out-of-range input, the current time and a millisecond tick counter.
 */
#include "platform/time_utils.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace zv::platform {
namespace {

// In each expected calendar the third number is the day of week, counted from Sunday as 0;
// 1970-01-01, a Thursday, gives 4.
struct CalendarCase {
  const char* what;
  uint64_t fileTime;
  UtcCalendar expected;
};

// Expected values come from Python's proleptic Gregorian datetime.
const CalendarCase kCalendarCases[] = {
    {"first instant", 0, {1601, 1, 1, 1, 0, 0, 0, 0}},
    {"unix epoch", kFileTimeUnixEpoch, {1970, 1, 4, 1, 0, 0, 0, 0}},
    {"leap day", 125963012967890000ULL, {2000, 2, 2, 29, 12, 34, 56, 789}},
    {"end of a leap year", 133801631999990000ULL, {2024, 12, 2, 31, 23, 59, 59, 999}},
    {"end of a leap cycle's first year group", 1261440000000000ULL, {1604, 12, 5, 31, 0, 0, 0, 0}},
    {"1700 is no leap year", 31292316000000000ULL, {1700, 2, 0, 28, 23, 0, 0, 0}},
    {"day after 1700-02-28", 31292352000000000ULL, {1700, 3, 1, 1, 0, 0, 0, 0}},
    {"2100 is no leap year", 157520160000000000ULL, {2100, 3, 1, 1, 0, 0, 0, 0}},
    {"last instant shown", 9223149887999990000ULL, {30827, 12, 5, 31, 23, 59, 59, 999}},
};

// Example: 1261440000000000 is 1460 days of 864000000000 units each, which lands on 1604-12-31 at
// midnight, one day before four whole years from 1601.
TEST(TimeUtils, ConvertsFileTimesToTheUtcCalendar) {
  for (const CalendarCase& c : kCalendarCases) {
    SCOPED_TRACE(c.what);
    UtcCalendar got{};
    ASSERT_TRUE(FileTimeToUtcCalendar(c.fileTime, &got));
    EXPECT_EQ(got.year, c.expected.year);
    EXPECT_EQ(got.month, c.expected.month);
    EXPECT_EQ(got.dayOfWeek, c.expected.dayOfWeek);
    EXPECT_EQ(got.day, c.expected.day);
    EXPECT_EQ(got.hour, c.expected.hour);
    EXPECT_EQ(got.minute, c.expected.minute);
    EXPECT_EQ(got.second, c.expected.second);
    EXPECT_EQ(got.millisecond, c.expected.millisecond);
  }
}

// 9223149888000000000 is 10000 units, or one millisecond, after the last accepted instant.
TEST(TimeUtils, RefusesInstantsBeyondTheLastCalendarYear) {
  UtcCalendar got{};
  EXPECT_FALSE(FileTimeToUtcCalendar(9223149888000000000ULL, &got));  // 30828-01-01
  EXPECT_FALSE(FileTimeToUtcCalendar(UINT64_MAX, &got));
}

// A zone with a large offset that is not a whole number of hours; the epoch must still come out as
// midnight.
TEST(TimeUtils, CalendarDoesNotDependOnTheTimeZone) {
  setenv("TZ", "Pacific/Chatham", 1);
  tzset();
  UtcCalendar got{};
  ASSERT_TRUE(FileTimeToUtcCalendar(kFileTimeUnixEpoch, &got));
  EXPECT_EQ(got.year, 1970);
  EXPECT_EQ(got.hour, 0);
}

TEST(TimeUtils, ConvertsBetweenUnixTimeAndFileTime) {
  EXPECT_EQ(FileTimeFromUnix(0, 0), kFileTimeUnixEpoch);
  // (951827696 + 11644473600) * 10^7 + 789000000 / 100 = 125963012960000000 + 7890000 =
  // 125963012967890000.
  EXPECT_EQ(FileTimeFromUnix(951827696, 789000000), 125963012967890000ULL);
  // Nanoseconds are cut to whole 100 ns units: 999999999 gives 9999999, not a rounded 10000000.
  EXPECT_EQ(FileTimeFromUnix(0, 999999999), kFileTimeUnixEpoch + 9999999);
  // -11644473600 seconds maps to 0, so this is the distance between the two epochs.
  EXPECT_EQ(FileTimeFromUnix(-11644473600LL, 0), 0u);

  struct UnixCase {
    uint64_t fileTime;
    int64_t seconds;
    uint32_t hundredNanoseconds;
  };
  const UnixCase cases[] = {
      {kFileTimeUnixEpoch, 0, 0},
      {125963012967890000ULL, 951827696, 7890000},
      {kFileTimeUnixEpoch - 1, -1, 9999999},  // before 1970: seconds round down
      {0, -11644473600LL, 0},
      {1, -11644473600LL, 1},
  };
  // For times before 1970 seconds are floored, so the fraction always stays within 0..9999999, as
  // the epoch-minus-one case shows.
  for (const UnixCase& c : cases) {
    SCOPED_TRACE(c.fileTime);
    int64_t seconds = 0;
    uint32_t fraction = 0;
    UnixFromFileTime(c.fileTime, &seconds, &fraction);
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(fraction, c.hundredNanoseconds);
  }
}

// Times before 1601 clamp to 0, and times past the range clamp to UINT64_MAX instead of wrapping.
TEST(TimeUtils, ClampsUnixTimesOutsideTheFileTimeRange) {
  EXPECT_EQ(FileTimeFromUnix(-11644473601LL, 0), 0u);
  EXPECT_EQ(FileTimeFromUnix(INT64_MIN, 0), 0u);
  EXPECT_EQ(FileTimeFromUnix(INT64_MAX, 999999999), UINT64_MAX);
}

// Two time() calls bracket the reading; seconds are floored, so they must fall between them.
TEST(TimeUtils, CurrentFileTimeFollowsTheSystemClock) {
  int64_t before = time(nullptr);
  int64_t seconds = 0;
  uint32_t fraction = 0;
  UnixFromFileTime(CurrentFileTime(), &seconds, &fraction);
  int64_t after = time(nullptr);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

// Unsigned subtraction gives the right difference even if the 32-bit counter wraps. The upper
// bound catches a counter running in the wrong units.
TEST(TimeUtils, TickCountCountsMilliseconds) {
  uint32_t start = TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  uint32_t elapsed = TickCount() - start;
  EXPECT_GE(elapsed, 50u);
  EXPECT_LT(elapsed, 10000u);
}

}  // namespace
}  // namespace zv::platform

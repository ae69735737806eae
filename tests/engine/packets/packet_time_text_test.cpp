// Packet times as text: UTC calendar to the millisecond, values beyond the calendar, and
// the formatter for packet streams giving the same texts as formatting each time alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/packets/packet_time_text.h"
#include "platform/time_utils.h"

namespace {

std::string Text(uint64_t value) {
  // The text is written into a buffer of kPacketTimeTextSize, and only the returned length is
  // used, so no terminator is assumed.
  char text[kPacketTimeTextSize];
  int length = FormatPacketTime(FileTimeFromValue(value), text);
  return std::string(text, static_cast<size_t>(length));
}

// Unix second 1700000000 plus 123456789 ns, in 100 ns ticks counted from 1601.
const uint64_t kNovember = zv::platform::FileTimeFromUnix(1700000000, 123456789);

TEST(PacketTimeText, ShowsTheUtcCalendarToTheMillisecond) {
  struct Case {
    uint64_t value;
    const char* text;
  };
  // Milliseconds are cut, not rounded: kNovember ends in 1234567 ticks, and adding 9999 gives
  // 1244566, which is 124.4566 ms and shows as .124. One tick before the Unix epoch likewise shows
  // .999. The largest value lies beyond the calendar and prints as zeros.
  const Case cases[] = {
      {0, "1601-01-01 00:00:00.000"},
      {kNovember, "2023-11-14 22:13:20.123"},
      {kNovember + 9999, "2023-11-14 22:13:20.124"},
      {zv::platform::kFileTimeUnixEpoch - 1, "1969-12-31 23:59:59.999"},
      {~uint64_t{0}, "0-00-00 00:00:00.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.value), c.text) << c.value;
}

TEST(PacketTimeText, StreamFormatterMatchesFormattingEachTimeAlone) {
  // One second is 10000000 ticks. The times move forward, backward, repeat and jump to both ends
  // of the range, so the formatter must give the stand-alone text whatever came before.
  const uint64_t second = 10000000;
  std::vector<uint64_t> times = {kNovember,          kNovember + 1,          kNovember + 8760000,
                                 kNovember + second, kNovember + second / 2, kNovember - 5 * second,
                                 ~uint64_t{0},       ~uint64_t{0} - 20000,   kNovember,
                                 0,                  9990000,                86400 * second + 1};
  PacketTimeFormatter formatter;
  for (uint64_t value : times) EXPECT_EQ(std::string(formatter.Format(FileTimeFromValue(value))), Text(value)) << value;
}

}  // namespace

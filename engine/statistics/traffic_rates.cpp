/*
 * Turns one second's packet and byte counts into running averages, maxima, graph full scales and
 * the texts shown with them. UpdateRates is called once per completed second and resets the
 * current counters.
 */
#include "engine/statistics/traffic_rates.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/core/number_format.h"

namespace {

// A graph's full scale leaves the maximum at 80 % of the height. Beyond the 32-bit range
// of the scale (above about 3.4 GB per second) it stays at the largest value.
DWORD FullScaleFor(uint64_t maximum) {
  // For example, a maximum of 8000 gives a full scale of 10000.
  const uint64_t scale = maximum * 100 / 80;
  return static_cast<DWORD>(std::min<uint64_t>(scale, std::numeric_limits<DWORD>::max()));
}

std::string Format(const char* format, const std::string& first) {
  char text[128];
  // snprintf cuts a text that is longer than the buffer.
  std::snprintf(text, sizeof text, format, first.c_str());
  return text;
}

std::string Format(const char* format, const std::string& first, const std::string& second) {
  char text[160];
  std::snprintf(text, sizeof text, format, first.c_str(), second.c_str());
  return text;
}

}  // namespace

std::string PacketRateCaption(DWORD fullScale) {
  return Format("Packets per sec. Gradient: %s", FormatGroupedNumber(fullScale));
}

std::string ByteRateCaption(DWORD fullScale) {
  return Format("Bytes per sec. Gradient: %s", FormatGroupedNumber(fullScale));
}

RATE_UPDATE UpdateRates(TRAFFIC_RATES& rates) {
  RATE_UPDATE update;
  const uint64_t seconds = rates.CompletedSeconds;
  const DWORD p = rates.SecondPackets;
  const uint64_t b = rates.SecondBytes;

  // The packet total is summed in 64 bits: in 32 bits it would wrap after 2^32 packets.
  rates.AveragePackets = static_cast<DWORD>((uint64_t{rates.AveragePackets} * seconds + p) / (seconds + 1));
  // The maximum starts at 0, so the first nonzero second replaces the initial full scale. The full
  // scale changes only with a new maximum, so it never shrinks.
  if (p > rates.MaximumPackets) {
    rates.MaximumPackets = p;
    rates.PacketFullScale = FullScaleFor(p);
    update.PacketCaption = PacketRateCaption(rates.PacketFullScale);
  }
  // A running average, truncated each second: an average of 10 over 3 seconds plus 14 new bytes
  // gives (30 + 14) / 4 = 11.
  rates.AverageBytes = (rates.AverageBytes * seconds + b) / (seconds + 1);
  if (b > rates.MaximumBytes) {
    rates.MaximumBytes = b;
    rates.ByteFullScale = FullScaleFor(b);
    update.ByteCaption = ByteRateCaption(rates.ByteFullScale);
  }
  update.PacketHint = Format("Packets per sec. Max: %s Average: %s", FormatGroupedNumber(rates.MaximumPackets),
                             FormatGroupedNumber(rates.AveragePackets));
  update.ByteHint = Format("Bytes per sec. Max: %s Average: %s", FormatGroupedNumber(rates.MaximumBytes),
                           FormatGroupedNumber(rates.AverageBytes));
  update.Packets = p;
  update.Bytes = b;
  update.PacketFullScale = rates.PacketFullScale;
  update.ByteFullScale = rates.ByteFullScale;

  // The counters are reset only after the texts are built. CompletedSeconds then counts this
  // second, so the next average weighs the history by one more second.
  rates.SecondPackets = 0;
  rates.SecondBytes = 0;
  rates.CompletedSeconds++;
  return update;
}

// The per-second rates of a live capture: averages, maxima, the graphs' full scales and
// the captions and hints that show them.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/statistics/traffic_rates.h"

namespace {

// Loads a finished second's counts and closes the second through UpdateRates. The test below shows
// that the second's counters are zero again afterwards.
RATE_UPDATE EndSecond(TRAFFIC_RATES& rates, DWORD packets, uint64_t bytes) {
  rates.SecondPackets = packets;
  rates.SecondBytes = bytes;
  return UpdateRates(rates);
}

// A new maximum sets the full scale to maximum * 5 / 4, so the peak sits at four fifths of the
// graph: 1000 gives 1250 and 1,000,000 gives 1,250,000. A second equal to or below the maximum
// sets no caption, but the update still reports the full scales.
TEST(TrafficRates, ANewMaximumSetsTheFullScaleToFourFifthsOfTheGraph) {
  TRAFFIC_RATES rates;
  EXPECT_EQ(rates.PacketFullScale, 10000u);
  RATE_UPDATE update = EndSecond(rates, 1000, 1000000);
  EXPECT_EQ(update.PacketFullScale, 1250u);
  EXPECT_EQ(update.PacketCaption, "Packets per sec. Gradient: 1,250");
  EXPECT_EQ(update.ByteFullScale, 1250000u);
  EXPECT_EQ(update.ByteCaption, "Bytes per sec. Gradient: 1,250,000");
  EXPECT_EQ(update.Packets, 1000u) << "the values to plot";
  EXPECT_EQ(update.Bytes, 1000000u);

  update = EndSecond(rates, 1000, 999999);
  EXPECT_FALSE(update.PacketCaption.has_value()) << "an equal second is no new maximum";
  EXPECT_FALSE(update.ByteCaption.has_value());
  EXPECT_EQ(update.PacketFullScale, 1250u);
  EXPECT_EQ(update.ByteFullScale, 1250000u);
}

// Each average is the running total divided by the completed seconds, truncated. For packets: 10 /
// 1 = 10, 15 / 2 = 7, then 16 / 3 = 5. For bytes: 1000, then 1000 / 2 = 500, then 3000 / 3 = 1000.
TEST(TrafficRates, AveragesAreTruncatedRunningMeans) {
  TRAFFIC_RATES rates;
  const struct {
    DWORD packets;
    uint64_t bytes;
    DWORD average;
    uint64_t averageBytes;
  } seconds[] = {{10, 1000, 10, 1000}, {5, 0, 7, 500}, {1, 2000, 5, 1000}};
  RATE_UPDATE update;
  for (const auto& second : seconds) {
    update = EndSecond(rates, second.packets, second.bytes);
    EXPECT_EQ(rates.AveragePackets, second.average);
    EXPECT_EQ(rates.AverageBytes, second.averageBytes);
  }
  EXPECT_EQ(rates.CompletedSeconds, 3u);
  EXPECT_EQ(rates.MaximumPackets, 10u);
  EXPECT_EQ(rates.MaximumBytes, 2000u);
  EXPECT_EQ(update.PacketHint, "Packets per sec. Max: 10 Average: 5");
  EXPECT_EQ(update.ByteHint, "Bytes per sec. Max: 2,000 Average: 1,000");
  EXPECT_EQ(rates.SecondPackets, 0u) << "the next second starts at zero";
  EXPECT_EQ(rates.SecondBytes, 0u);
}

// Running total 100000 * 50000 plus 100000, divided by 50001 seconds, must still give 100000. That
// only holds if the total is computed wider than 32 bits.
TEST(TrafficRates, ALongFastCaptureKeepsItsPacketAverage) {
  TRAFFIC_RATES rates;
  rates.AveragePackets = 100000;
  rates.CompletedSeconds = 50000;  // 5 * 10^9 packets so far, more than 32 bits hold
  rates.MaximumPackets = 100000;
  EndSecond(rates, 100000, 0);
  EXPECT_EQ(rates.AveragePackets, 100000u);
}

// 4,000,000,000 * 5 / 4 = 5,000,000,000 does not fit a DWORD, so the full scale is clamped to the
// DWORD maximum, and the caption shows the clamped value.
TEST(TrafficRates, AByteFullScaleBeyond32BitsStaysAtTheLargestValue) {
  TRAFFIC_RATES rates;
  RATE_UPDATE update = EndSecond(rates, 1, 4000000000ull);
  EXPECT_EQ(update.ByteFullScale, std::numeric_limits<DWORD>::max());
  EXPECT_EQ(update.ByteCaption, "Bytes per sec. Gradient: 4,294,967,295");
}

}  // namespace

// Packets and bytes per second of a live capture: the counters of the current second,
// averages and maxima over the completed seconds, and the full scales of the two rate
// graphs with their captions and hints. Drawing the graphs (history, grid phase) is the
// window's business; UpdateRates gives it the values to plot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sdk/zvsdk.h"

constexpr DWORD kInitialRateFullScale = 10000;

struct TRAFFIC_RATES {
  DWORD SecondPackets = 0;  // counted during the current second
  uint64_t SecondBytes = 0;
  DWORD CompletedSeconds = 0;
  DWORD AveragePackets = 0;
  DWORD MaximumPackets = 0;
  uint64_t AverageBytes = 0;
  uint64_t MaximumBytes = 0;
  DWORD PacketFullScale = kInitialRateFullScale;
  DWORD ByteFullScale = kInitialRateFullScale;
};

// What one completed second changes on the "General" page.
struct RATE_UPDATE {
  DWORD Packets = 0;  // the second just ended: the values to plot
  uint64_t Bytes = 0;
  DWORD PacketFullScale = 0;
  DWORD ByteFullScale = 0;
  std::optional<std::string> PacketCaption;  // set when a new maximum moved the full scale
  std::optional<std::string> ByteCaption;
  std::string PacketHint;  // "Packets per sec. Max: %s Average: %s"
  std::string ByteHint;    // "Bytes per sec. Max: %s Average: %s"
};

// Ends the current second: averages, maxima, full scales (maximum * 100 / 80) and texts,
// then starts the next second at zero.
RATE_UPDATE UpdateRates(TRAFFIC_RATES& rates);

// "Packets per sec. Gradient: %s" and "Bytes per sec. Gradient: %s" with the grouped full scale.
std::string PacketRateCaption(DWORD fullScale);
std::string ByteRateCaption(DWORD fullScale);

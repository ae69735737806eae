// The statistics pages of an analysis window as text tables: "Frames" (every frame the
// file holds, and those no decoder could take), "Protocol Statistics" (protocols that saw
// packets, in registry order), "Mac Statistics", "Mac Traffic Statistics", "IP
// Statistics" and "IP Traffic Statistics" (in order of first appearance), with grouped
// numbers. Each title says which bytes its table counts, and the pair tables' captions
// say which direction each column counts.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/text_table.h"
#include "engine/statistics/traffic_statistics.h"

struct FrameTotals {
  uint64_t frames = 0;
  uint64_t bytes = 0;
  uint64_t undecodedFrames = 0;  // no decoder could take them (too short, say)
  uint64_t undecodedBytes = 0;
};

std::vector<TextTable> StatisticsTables(const FrameTotals& totals, const TRAFFIC_STATISTICS& statistics);

// The statistics pages of an analysis window as text tables: "Protocol Statistics"
// (protocols that saw packets, in registry order), "Mac Statistics", "Mac Traffic
// Statistics", "IP Statistics" and "IP Traffic Statistics" (in order of first appearance),
// with the lists' column captions and grouped numbers.
#pragma once

#include <vector>

#include "cli/text_table.h"
#include "engine/statistics/traffic_statistics.h"

std::vector<TextTable> StatisticsTables(const TRAFFIC_STATISTICS& statistics);

// The traffic statistics of one analysis window: per protocol, per hardware and IPv4
// station and pair of stations, per direction and frame size, and per second. Every
// packet the window keeps is counted once with CountPacket; nothing is ever reset.
#pragma once

#include <vector>

#include "engine/dissection/analysis_context.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/statistics/local_hardware_addresses.h"
#include "engine/statistics/station_statistics.h"
#include "engine/statistics/traffic_rates.h"
#include "engine/statistics/traffic_size_classes.h"
#include "sdk/zvsdk.h"

enum TrafficDirection { kOutbound = 0, kInbound = 1, kPassThrough = 2 };
constexpr int kTrafficDirectionCount = 3;

struct DIRECTION_COUNTERS {
  DWORD Packets = 0;
  uint64_t Bytes = 0;  // captured lengths
};

struct SIZE_CLASS_COUNTERS {
  DWORD Packets[kTrafficDirectionCount] = {};  // by TrafficDirection
  int PieSlice = kNoPieSlice;
};

struct TRAFFIC_STATISTICS {
  // One entry per registered protocol in registry order; fill it with
  // PsBuildProtocolStatistics when the window is created. CountPacket appends one entry
  // per link type counted as data (a frame no decoder takes), named after the link type.
  std::vector<ZV_PROTOCOL_STATISTICS> Protocols;
  MacStatistics Mac;  // link payload lengths
  IpStatistics Ip;    // network payload lengths
  // Live captures only:
  DIRECTION_COUNTERS Directions[kTrafficDirectionCount];  // by TrafficDirection
  SIZE_CLASS_COUNTERS SizeClasses[kSizeClassCount];
  bool SizeClassTouched[kSizeClassCount] = {};
  TRAFFIC_RATES Rates;
};

// Counts one kept packet from what the decoders left in its context (whose Packet gives
// the captured length). `live` holds the local hardware addresses while the window
// captures live, and is empty for a capture file: direction, size and per-second counts
// are only made live. A frame between two local addresses is both outbound and inbound.
void CountPacket(TRAFFIC_STATISTICS& statistics, const PACKET_ANALYST_CONTEXT& context,
                 const LocalHardwareAddresses* live);

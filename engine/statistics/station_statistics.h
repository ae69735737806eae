// Traffic counters per station (hardware or IPv4 address) and per pair of stations that
// exchanged a frame. Stations keep the order in which they were first seen and relations
// the order in which they were created; a window keeps its row, slice and refresh state
// in the records themselves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "sdk/zvsdk.h"

using HardwareAddress = std::array<BYTE, 6>;
using Ipv4Address = DWORD;  // network order, as the decoders report it

constexpr int kNoListRow = -1;
constexpr int kNoPieSlice = -1;

template <typename StationAddress>
struct STATION_RELATION_ITEM;

template <typename StationAddress>
struct STATION_STATISTICS_ITEM {
  StationAddress Address{};
  DWORD PacketsReceived = 0;  // frames with this destination
  DWORD PacketsSent = 0;      // frames with this source
  uint64_t BytesReceived = 0;
  uint64_t BytesSent = 0;
  std::vector<STATION_RELATION_ITEM<StationAddress>*> Relations;  // the pairs it takes part in
  int ListRow = kNoListRow;
  int PieSlice = kNoPieSlice;
  BYTE Changed = 1;  // the row or slice needs refreshing
};

template <typename StationAddress>
struct STATION_RELATION_ITEM {
  STATION_STATISTICS_ITEM<StationAddress>* Station1 = nullptr;  // source of the frame that made the pair
  STATION_STATISTICS_ITEM<StationAddress>* Station2 = nullptr;
  DWORD Packets1To2 = 0;
  DWORD Packets2To1 = 0;
  uint64_t Bytes1To2 = 0;
  uint64_t Bytes2To1 = 0;
  int ListRow = kNoListRow;
  BYTE Changed = 1;
};

using MAC_STATISTICS_ITEM = STATION_STATISTICS_ITEM<HardwareAddress>;
using MAC_RELATION_ITEM = STATION_RELATION_ITEM<HardwareAddress>;
using IP_STATISTICS_ITEM = STATION_STATISTICS_ITEM<Ipv4Address>;
using IP_RELATION_ITEM = STATION_RELATION_ITEM<Ipv4Address>;

// The stations and relations of one address family. Records stay at their addresses for
// the life of the table, so a window may hold pointers to them.
template <typename StationAddress>
class StationStatistics {
 public:
  using Item = STATION_STATISTICS_ITEM<StationAddress>;
  using Relation = STATION_RELATION_ITEM<StationAddress>;

  // One frame from source to destination with payloadLength bytes: both stations and
  // their relation are counted and marked changed, missing records are added at the end.
  void Count(const StationAddress& source, const StationAddress& destination, DWORD payloadLength);
  // A frame that names only its sender, or only its receiver: that station alone.
  void CountSent(const StationAddress& source, DWORD payloadLength);
  void CountReceived(const StationAddress& destination, DWORD payloadLength);

  const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
  const std::vector<std::unique_ptr<Relation>>& Relations() const { return relations_; }

 private:
  Item& FindOrAdd(const StationAddress& address);
  Relation& FindOrAddRelation(Item& source, Item& destination);

  std::vector<std::unique_ptr<Item>> items_;
  std::vector<std::unique_ptr<Relation>> relations_;
  std::unordered_map<uint64_t, Item*> index_;  // by address, beside the order of first appearance
};

using MacStatistics = StationStatistics<HardwareAddress>;
using IpStatistics = StationStatistics<Ipv4Address>;

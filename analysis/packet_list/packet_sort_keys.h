// The keys a packet list sorts by, one per listed packet for the sort column, computed
// once and extended as packets are listed: numbers for the ID (capture order), Length and
// Time columns (Time as the time itself, or the seconds since the packet before when the
// column shows those), texts for the others (the decoders' summary texts, asked once per
// packet; "Unknown" when they cannot summarise it). Equal keys keep capture order.
#pragma once

#include <QDeadlineTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/packet_list/packet_list_preferences.h"
#include "engine/packets/packet_list.h"

class PacketSortKeys {
 public:
  // Keys for the column (a PacketListModel::Column) of the packets not keyed yet, until
  // the deadline passes; all keys are made again when the column or the time format
  // changed. True when every packet has its key.
  bool Update(const PacketList& packets, int column, TimeFormat format,
              QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
  size_t Keyed() const { return keyed_; }
  // Packet indexes compared by their keys, then by capture order.
  bool Less(uint32_t a, uint32_t b) const;
  // Forgets every key (the list was emptied).
  void Clear();

 private:
  bool UsesNumbers() const;
  int64_t NumberOf(const PacketList& packets, size_t index) const;
  std::string TextOf(ZV_CATPURE_DATA_PACKET* packet) const;

  int column_ = -1;
  TimeFormat format_ = TimeFormat::Absolute;
  size_t keyed_ = 0;
  std::vector<int64_t> numbers_;
  std::vector<std::string> texts_;
};

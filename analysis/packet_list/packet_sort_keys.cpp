/*
 * Builds sort keys for packet list rows in slices. Update extends one key vector up to the packet
 * count and stops at a deadline; numeric columns fill numbers_ and the others fill texts_. Less
 * compares two packet indexes by key, falling back to the index. The keys start over when the
 * column changes, when the Time column's format changes, or when the list is shorter than the keys
 * already made.
 */
#include "analysis/packet_list/packet_sort_keys.h"

#include <algorithm>
#include <cstring>

#include "analysis/packet_list_model.h"
#include "engine/core/file_time.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/packets/adapter_block.h"

namespace {

// A summary field may fill its array with no terminating null; strnlen keeps the read within N
// bytes.
template <size_t N>
std::string SummaryField(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

}  // namespace

bool PacketSortKeys::Update(const PacketList& packets, int column, TimeFormat format, QDeadlineTimer deadline) {
  // A list shorter than the keys already made cannot match them, so every key is made again.
  if (column != column_ || (column == PacketListModel::TimeColumn && format != format_) || packets.size() < keyed_) {
    Clear();
    column_ = column;
    format_ = format;
  }
  // The deadline is checked only after each batch of 256 keys, so one call makes at least one
  // batch and overruns the deadline by at most one batch.
  constexpr size_t kKeysBetweenClockReads = 256;
  while (keyed_ < packets.size()) {
    for (size_t end = std::min(packets.size(), keyed_ + kKeysBetweenClockReads); keyed_ < end; ++keyed_) {
      if (UsesNumbers()) {
        numbers_.push_back(NumberOf(packets, keyed_));
      } else {
        texts_.push_back(TextOf(packets[keyed_]));
      }
    }
    if (deadline.hasExpired()) break;
  }
  return keyed_ == packets.size();
}

void PacketSortKeys::Clear() {
  keyed_ = 0;
  numbers_.clear();
  texts_.clear();
}

bool PacketSortKeys::UsesNumbers() const {
  return column_ == PacketListModel::IdColumn || column_ == PacketListModel::LengthColumn ||
         column_ == PacketListModel::TimeColumn;
}

int64_t PacketSortKeys::NumberOf(const PacketList& packets, size_t index) const {
  const ZV_CATPURE_DATA_PACKET* packet = packets[index];
  switch (column_) {
    case PacketListModel::LengthColumn: return packet->Header.CapturedLength;
    case PacketListModel::TimeColumn: {
      const auto time = static_cast<int64_t>(FileTimeValue(packet->Header.TimeStamp));
      // Differences since the first packet all share the same offset, so the time itself sorts
      // them the same way.
      if (format_ != TimeFormat::SincePreviousPacket || index == 0) return time;  // since the first: the same order
      // Example: timestamps of 100 and 130 units give the second packet the key 30.
      return time - static_cast<int64_t>(FileTimeValue(packets[index - 1]->Header.TimeStamp));
    }
    // ID column: the capture index itself.
    default: return static_cast<int64_t>(index);
  }
}

std::string PacketSortKeys::TextOf(ZV_CATPURE_DATA_PACKET* packet) const {
  // A packet with no adapter sorts as an empty text, ahead of any description.
  if (column_ == PacketListModel::AdapterColumn) return packet->Adapter != nullptr ? packet->Adapter->Description : "";
  ZV_PACKET_SUMMARY summary;
  if (PsGetPacketSummary(packet, &summary) != PS_SUCCESS) return "Unknown";
  switch (column_) {
    case PacketListModel::SourceColumn: return SummaryField(summary.Source);
    case PacketListModel::DestinationColumn: return SummaryField(summary.Destination);
    case PacketListModel::ProtocolColumn: return SummaryField(summary.Protocol);
    default: return SummaryField(summary.Summary);
  }
}

bool PacketSortKeys::Less(uint32_t a, uint32_t b) const {
  if (UsesNumbers()) {
    if (numbers_[a] != numbers_[b]) return numbers_[a] < numbers_[b];
  } else if (const int order = texts_[a].compare(texts_[b]); order != 0) {
    return order < 0;
  }
  // Equal keys fall back to index order, which makes the comparison a strict total order and keeps
  // capture order among equals.
  return a < b;
}

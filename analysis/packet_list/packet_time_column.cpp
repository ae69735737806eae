/*
 * Produces the Time column's text: the formatted capture stamp for Absolute, or a signed number of
 * seconds to six decimals measured from the list's first packet or from the packet before.
 */
#include "analysis/packet_list/packet_time_column.h"

#include "engine/core/file_time.h"
#include "engine/packets/packet_time_text.h"

namespace {

// Timestamps count 100-nanosecond units, ten million per second.
constexpr double kFileTimeUnitsPerSecond = 10'000'000.0;

QString SecondsBetween(const ZV_CATPURE_DATA_PACKET* earlier, const ZV_CATPURE_DATA_PACKET* later) {
  const uint64_t from = FileTimeValue(earlier->Header.TimeStamp);
  const uint64_t to = FileTimeValue(later->Header.TimeStamp);
  // Frames out of time order give negative differences, shown as such.
  const double units = to >= from ? static_cast<double>(to - from) : -static_cast<double>(from - to);
  // Example: 15,000,000 units print as 1.500000, and the reverse difference prints as -1.500000.
  return QString::number(units / kFileTimeUnitsPerSecond, 'f', 6);
}

}  // namespace

QString TimeColumnText(const PacketList& packets, size_t index, TimeFormat format) {
  const ZV_CATPURE_DATA_PACKET* packet = packets[index];
  switch (format) {
    case TimeFormat::SinceFirstPacket: return SecondsBetween(packets[0], packet);
    // The first packet is compared with itself and shows 0.000000, as it also does since the first
    // packet.
    case TimeFormat::SincePreviousPacket: return SecondsBetween(packets[index == 0 ? 0 : index - 1], packet);
    case TimeFormat::Absolute: break;
  }
  char text[kPacketTimeTextSize];
  FormatPacketTime(packet->Header.TimeStamp, text);
  return QString::fromLatin1(text);
}

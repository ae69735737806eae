#include "cli/statistics_tables.h"

#include <string>

#include "engine/core/number_format.h"
#include "engine/statistics/station_address_text.h"
#include "engine/statistics/statistics_columns.h"
#include "sdk/text_copy.h"

namespace {

// Captions in list order; the columns whose captions are listed in `texts` hold text.
template <size_t N>
std::vector<TextColumn> Columns(const char* const (&captions)[N], std::initializer_list<size_t> texts) {
  std::vector<TextColumn> columns;
  for (const char* caption : captions) columns.push_back(TextColumn{caption, true});
  for (size_t text : texts) columns[text].rightAligned = false;
  return columns;
}

TextTable ProtocolTable(const std::vector<ZV_PROTOCOL_STATISTICS>& protocols) {
  TextTable table("Protocol Statistics", Columns(kProtocolCaptions, {0}));
  for (const ZV_PROTOCOL_STATISTICS& entry : protocols) {
    if (entry.PacketCount == 0) continue;
    table.AddRow({std::string(BoundedText(entry.Protocol->ProtocolName)), FormatGroupedNumber(entry.PacketCount),
                  FormatGroupedNumber(entry.ByteCount)});
  }
  return table;
}

std::string StationText(const HardwareAddress& address) { return HardwareAddressWithAlias(address).Text; }
std::string StationText(Ipv4Address address) { return IpAddressWithAlias(address).Text; }

template <typename StationAddress, size_t N>
TextTable StationTable(const char* title, const char* const (&captions)[N],
                       const StationStatistics<StationAddress>& stations) {
  TextTable table(title, Columns(captions, {0}));
  for (const auto& item : stations.Items()) {
    table.AddRow({StationText(item->Address), FormatGroupedNumber(item->PacketsSent),
                  FormatGroupedNumber(item->PacketsReceived), FormatGroupedNumber(item->BytesSent),
                  FormatGroupedNumber(item->BytesReceived)});
  }
  return table;
}

// The MAC list names stations with their aliases, the IP list plainly.
template <typename StationAddress, typename Namer>
TextTable RelationTable(const char* title, const StationStatistics<StationAddress>& stations, Namer name) {
  TextTable table(title, Columns(kRelationCaptions, {0, 3, 6}));
  for (const auto& relation : stations.Relations()) {
    table.AddRow({name(relation->Station1->Address), FormatGroupedNumber(relation->Packets1To2),
                  FormatGroupedNumber(relation->Bytes1To2), "", FormatGroupedNumber(relation->Bytes2To1),
                  FormatGroupedNumber(relation->Packets2To1), name(relation->Station2->Address)});
  }
  return table;
}

}  // namespace

std::vector<TextTable> StatisticsTables(const TRAFFIC_STATISTICS& statistics) {
  std::vector<TextTable> tables;
  tables.push_back(ProtocolTable(statistics.Protocols));
  tables.push_back(StationTable("Mac Statistics", kMacStationCaptions, statistics.Mac));
  tables.push_back(RelationTable("Mac Traffic Statistics", statistics.Mac,
                                 [](const HardwareAddress& address) { return StationText(address); }));
  tables.push_back(StationTable("IP Statistics", kIpStationCaptions, statistics.Ip));
  tables.push_back(RelationTable("IP Traffic Statistics", statistics.Ip, PlainIpAddressText));
  return tables;
}

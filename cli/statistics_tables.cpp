/*
 * Turns the frame totals and a traffic statistics record into six tables in a fixed order. Each
 * table is built from a caption list in which every column is right-aligned except the listed text
 * columns. The station and relation tables are templates over the address type, so the same code
 * serves MAC and IPv4 statistics. Only the way stations are named differs.
 */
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
  // Every column starts right-aligned, and the listed indexes are then turned left. For the
  // relation captions these are columns 0, 3 and 6. The indexes must be below N; they are not
  // checked.
  for (const char* caption : captions) columns.push_back(TextColumn{caption, true});
  for (size_t text : texts) columns[text].rightAligned = false;
  return columns;
}

// The window's pair captions say "Packets" and "Bytes" twice; here they say which way.
constexpr const char* kDirectedRelationCaptions[] = {"Station 1",  "Packets 1->2", "Bytes 1->2", "",
                                                     "Bytes 2->1", "Packets 2->1", "Station 2"};
// The empty first caption heads the column of row labels.
constexpr const char* kFrameCaptions[] = {"", "Frames", "Bytes"};
constexpr const char* kMacBytes = " (bytes: payload after the Ethernet header)";
constexpr const char* kIpBytes = " (bytes: payload after the IP header)";

TextTable FramesTable(const FrameTotals& totals) {
  // Column 0 holds the row labels and is left-aligned.
  TextTable table("Frames (bytes: whole frames)", Columns(kFrameCaptions, {0}));
  table.AddRow({"All frames", FormatGroupedNumber(totals.frames), FormatGroupedNumber(totals.bytes)});
  table.AddRow({"Not decoded", FormatGroupedNumber(totals.undecodedFrames), FormatGroupedNumber(totals.undecodedBytes)});
  return table;
}

TextTable ProtocolTable(const std::vector<ZV_PROTOCOL_STATISTICS>& protocols) {
  TextTable table("Protocol Statistics (bytes: whole frames)", Columns(kProtocolCaptions, {0}));
  for (const ZV_PROTOCOL_STATISTICS& entry : protocols) {
    // Protocols without packets are left out, so a registered protocol that saw no traffic gets no
    // row.
    if (entry.PacketCount == 0) continue;
    table.AddRow({std::string(BoundedText(entry.Protocol->ProtocolName)), FormatGroupedNumber(entry.PacketCount),
                  FormatGroupedNumber(entry.ByteCount)});
  }
  return table;
}

// These overloads are chosen by the address type inside StationTable. Both show the address
// together with its alias.
std::string StationText(const HardwareAddress& address) { return HardwareAddressWithAlias(address).Text; }
std::string StationText(Ipv4Address address) { return IpAddressWithAlias(address).Text; }

template <typename StationAddress, size_t N>
TextTable StationTable(const std::string& title, const char* const (&captions)[N],
                       const StationStatistics<StationAddress>& stations) {
  TextTable table(title, Columns(captions, {0}));
  // Rows follow the order of the Items list. Each row gives the address, then packets sent and
  // received, then bytes sent and received.
  for (const auto& item : stations.Items()) {
    table.AddRow({StationText(item->Address), FormatGroupedNumber(item->PacketsSent),
                  FormatGroupedNumber(item->PacketsReceived), FormatGroupedNumber(item->BytesSent),
                  FormatGroupedNumber(item->BytesReceived)});
  }
  return table;
}

// The MAC list names stations with their aliases, the IP list plainly.
template <typename StationAddress, typename Namer>
TextTable RelationTable(const std::string& title, const StationStatistics<StationAddress>& stations, Namer name) {
  // Column 3 is a spacer between the two directions. Its caption and cells are empty, so its width
  // is zero and it only adds the column gaps.
  TextTable table(title, Columns(kDirectedRelationCaptions, {0, 3, 6}));
  for (const auto& relation : stations.Relations()) {
    // The values mirror around the spacer: the 1->2 counts sit beside Station 1 and the 2->1
    // counts beside Station 2, so each direction is next to the station that sent it.
    table.AddRow({name(relation->Station1->Address), FormatGroupedNumber(relation->Packets1To2),
                  FormatGroupedNumber(relation->Bytes1To2), "", FormatGroupedNumber(relation->Bytes2To1),
                  FormatGroupedNumber(relation->Packets2To1), name(relation->Station2->Address)});
  }
  return table;
}

}  // namespace

std::vector<TextTable> StatisticsTables(const FrameTotals& totals, const TRAFFIC_STATISTICS& statistics) {
  std::vector<TextTable> tables;
  tables.push_back(FramesTable(totals));
  tables.push_back(ProtocolTable(statistics.Protocols));
  tables.push_back(StationTable(std::string("Mac Statistics") + kMacBytes, kMacStationCaptions, statistics.Mac));
  tables.push_back(RelationTable(std::string("Mac Traffic Statistics") + kMacBytes, statistics.Mac,
                                 [](const HardwareAddress& address) { return StationText(address); }));
  tables.push_back(StationTable(std::string("IP Statistics") + kIpBytes, kIpStationCaptions, statistics.Ip));
  // The IP relation table names its stations with PlainIpAddressText, without aliases.
  tables.push_back(RelationTable(std::string("IP Traffic Statistics") + kIpBytes, statistics.Ip, PlainIpAddressText));
  return tables;
}

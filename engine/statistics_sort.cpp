/*
 * Three-way comparisons for sorting the station, relation and protocol lists by a chosen column,
 * plus the sort keys for hardware and IPv4 addresses. Each public comparer forwards to a template
 * shared by the hardware and IPv4 item types. The template picks the column's field and compares
 * it with the generic Compare, or compares addresses through their sort keys.
 */
#include "engine/statistics_sort.h"

#include <arpa/inet.h>

#include <string_view>

#include "sdk/text_copy.h"

namespace {

template <typename T>
int Compare(const T& a, const T& b) {
  // Needs only operator< on the type, and gives 0 when neither value is less.
  return a < b ? -1 : (b < a ? 1 : 0);
}

int64_t SortKey(const HardwareAddress& address) { return HardwareAddressSortKey(address); }
DWORD SortKey(Ipv4Address address) { return IpAddressSortKey(address); }

template <typename Item>
int CompareStationItems(const Item& a, const Item& b, StationColumn column) {
  switch (column) {
    case StationColumn::Address: return Compare(SortKey(a.Address), SortKey(b.Address));
    case StationColumn::PacketsSent: return Compare(a.PacketsSent, b.PacketsSent);
    case StationColumn::PacketsReceived: return Compare(a.PacketsReceived, b.PacketsReceived);
    case StationColumn::BytesSent: return Compare(a.BytesSent, b.BytesSent);
    case StationColumn::BytesReceived: return Compare(a.BytesReceived, b.BytesReceived);
  }
  // Reached only for a column value outside the enum, which compares equal.
  return 0;
}

template <typename Relation>
int CompareRelationItems(const Relation& a, const Relation& b, RelationColumn column) {
  switch (column) {
    // Relations sort by the address of the station each side points to, so Station1 and Station2
    // must not be null.
    case RelationColumn::Station1: return Compare(SortKey(a.Station1->Address), SortKey(b.Station1->Address));
    case RelationColumn::Packets1To2: return Compare(a.Packets1To2, b.Packets1To2);
    case RelationColumn::Bytes1To2: return Compare(a.Bytes1To2, b.Bytes1To2);
    case RelationColumn::Gap: return 0;
    case RelationColumn::Bytes2To1: return Compare(a.Bytes2To1, b.Bytes2To1);
    case RelationColumn::Packets2To1: return Compare(a.Packets2To1, b.Packets2To1);
    case RelationColumn::Station2: return Compare(SortKey(a.Station2->Address), SortKey(b.Station2->Address));
  }
  return 0;
}

std::string_view ProtocolName(const ZV_PROTOCOL_STATISTICS& entry) {
  return BoundedText(entry.Protocol->ProtocolName);
}

}  // namespace

int64_t HardwareAddressSortKey(const HardwareAddress& address) {
  // Bytes 4 and 5 read as a signed little-endian 16-bit number, so an address whose byte 5 has its
  // top bit set sorts before the others.
  const auto high = static_cast<int16_t>(static_cast<uint16_t>(address[4] | address[5] << 8));
  const uint32_t low = static_cast<uint32_t>(address[0]) | static_cast<uint32_t>(address[1]) << 8 |
                       static_cast<uint32_t>(address[2]) << 16 | static_cast<uint32_t>(address[3]) << 24;
  // Bytes 01 00 00 00 02 00 give high 2 and low 1, so the key is 2 * 2^32 + 1 = 8589934593. A byte
  // 5 of 0x80 makes high negative and the key negative.
  return static_cast<int64_t>(high) * (int64_t{1} << 32) + low;
}

// ntohl turns the network-order address into its numeric value, so the first octet weighs most.
DWORD IpAddressSortKey(Ipv4Address address) { return ntohl(address); }

int CompareStations(const MAC_STATISTICS_ITEM& a, const MAC_STATISTICS_ITEM& b, StationColumn column) {
  return CompareStationItems(a, b, column);
}

int CompareStations(const IP_STATISTICS_ITEM& a, const IP_STATISTICS_ITEM& b, StationColumn column) {
  return CompareStationItems(a, b, column);
}

int CompareRelations(const MAC_RELATION_ITEM& a, const MAC_RELATION_ITEM& b, RelationColumn column) {
  return CompareRelationItems(a, b, column);
}

int CompareRelations(const IP_RELATION_ITEM& a, const IP_RELATION_ITEM& b, RelationColumn column) {
  return CompareRelationItems(a, b, column);
}

int CompareProtocols(const ZV_PROTOCOL_STATISTICS& a, const ZV_PROTOCOL_STATISTICS& b, ProtocolColumn column) {
  switch (column) {
    // Names compare byte by byte through string_view::compare, so upper and lower case differ.
    case ProtocolColumn::Name: return ProtocolName(a).compare(ProtocolName(b));
    case ProtocolColumn::Packets: return Compare(a.PacketCount, b.PacketCount);
    case ProtocolColumn::Bytes: return Compare(a.ByteCount, b.ByteCount);
  }
  return 0;
}

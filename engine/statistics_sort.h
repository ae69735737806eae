// Orders of the statistics lists' columns: hardware addresses by their last two bytes as
// a little-endian signed 16-bit number, then their first four as a little-endian 32-bit
// number; IPv4 addresses by numeric value; counts and byte totals by value; protocol
// names as text. Each comparison gives <0, 0 or >0; the window reverses it for a
// descending sort.
#pragma once

#include <cstdint>

#include "engine/protocol_registry.h"
#include "engine/station_statistics.h"
#include "engine/statistics_columns.h"

int64_t HardwareAddressSortKey(const HardwareAddress& address);
DWORD IpAddressSortKey(Ipv4Address address);  // the host-order value: 9.0.0.1 < 10.0.0.1

int CompareStations(const MAC_STATISTICS_ITEM& a, const MAC_STATISTICS_ITEM& b, StationColumn column);
int CompareStations(const IP_STATISTICS_ITEM& a, const IP_STATISTICS_ITEM& b, StationColumn column);
// The gap column compares equal.
int CompareRelations(const MAC_RELATION_ITEM& a, const MAC_RELATION_ITEM& b, RelationColumn column);
int CompareRelations(const IP_RELATION_ITEM& a, const IP_RELATION_ITEM& b, RelationColumn column);
int CompareProtocols(const ZV_PROTOCOL_STATISTICS& a, const ZV_PROTOCOL_STATISTICS& b, ProtocolColumn column);

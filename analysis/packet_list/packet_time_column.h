// The Time column's text of one packet in the chosen format: the capture time itself, or
// seconds (to the microsecond) since the list's first packet or since the packet before.
#pragma once

#include <QString>

#include "analysis/packet_list/packet_list_preferences.h"
#include "engine/packets/packet_list.h"

// `index` must be a position of `packets`.
QString TimeColumnText(const PacketList& packets, size_t index, TimeFormat format);

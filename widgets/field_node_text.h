// Texts of decoded field nodes as the decode tree shows them.
#pragma once

#include <QString>

#include "sdk/zvsdk.h"

constexpr int kTreeTextLimit = 255;

// The node's field text (up to its terminating zero or its buffer's end).
QString NodeFieldText(const ZV_PACKET_FIELD_NODE& node);
// The name of the protocol a node belongs to; empty without one.
QString NodeProtocolName(const ZV_PACKET_FIELD_NODE& node);

// Frames of a link type no decoder takes: a protocol of the engine's own per link type,
// named as libpcap names the link type ("USER0"), that decodes the whole frame as data.
// Its summary is "Frame of link type NAME, N bytes" with NAME as the protocol text, its
// field tree one node covering the frame with a "Data" node below it. These protocols are
// not in the registry (no protocol tree node, no switch, no filter key); they are made on
// first use and live as long as the process.
#pragma once

#include "sdk/zvsdk.h"

// The data protocol of a link type (at most 0xFFFF); empty only when out of memory.
PROTOCOL_HANDLE LinkTypeDataProtocol(DWORD linkType);

// The mark of a packet whose decode is malformed or cut short: the packet list and
// `zvcli list --marks` show it on the packet's row.
#pragma once

#include "sdk/zvsdk.h"

// *malformed becomes 1 when the root decoder refused the frame (PS_INVALID_PACKET) or
// a layer of its field tree holds a "Malformed" node, else 0. PS_INVALID_PARAMETER
// without an output; otherwise PS_SUCCESS (a packet no decoder is chosen for is not
// marked).
int PsIsPacketMalformed(ZV_CATPURE_DATA_PACKET* packet, BYTE* malformed);

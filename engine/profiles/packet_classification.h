// The capture-time pass: a packet is decoded, then the current profile decides whether it
// is kept (the decoders' address tables, the rule tree, the protocol switches) and gives
// it its colour and, when wanted, its summary.
#pragma once

#include "engine/dissection/analysis_context.h"
#include "sdk/zvsdk.h"

// PS_PACKET_DROPPED: discard the packet. PS_SUCCESS: keep it; its colour is set and, when
// a summary was wanted, the summary is filled and the packet's fill counter raised. Any
// other status: keep it as unknown (colour and fill counter 0); so is a frame that its root
// decoder cannot decode, which only the rule tree judges (by its bytes, with an empty
// protocol path). `context` may be empty; a
// supplied one keeps the path for the statistics. `summary` may be empty when no summary
// is wanted.
int PsClassifyPacket(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context, bool wantSummary,
                     ZV_PACKET_SUMMARY* summary);

// The rule tree that decides, after the address tables, whether a packet is kept.
#pragma once

#include "engine/analysis_context.h"
#include "sdk/zvsdk.h"

// 18 (PS_PACKET_DROPPED) to discard the packet, 0 to keep it. An empty packet means the
// packet named by the context. Only the context's path and offsets are read.
int MatchRuleTree(ZV_CATPURE_DATA_PACKET* packet, PACKET_ANALYST_CONTEXT* context);

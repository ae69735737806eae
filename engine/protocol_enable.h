// The protocol enable flags of the protocol tree (the "Protocol Filter" check boxes).
#pragma once

#include "sdk/zvsdk.h"

// 1 when the deepest tree node along the packet's path is disabled (discard), else 0.
int CheckProtocolEnable(ZV_CATPURE_DATA_PACKET* packet, const PROTOCOL_HANDLE* path, DWORD count);

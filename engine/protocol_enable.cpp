#include "engine/protocol_enable.h"

// No protocol is disabled yet: every packet is kept.
int CheckProtocolEnable(ZV_CATPURE_DATA_PACKET*, const PROTOCOL_HANDLE*, DWORD) { return 0; }

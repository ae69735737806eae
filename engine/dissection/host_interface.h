// The host interface record handed to every decoder library.
#pragma once

#include "sdk/zvsdk.h"

PROTOCOL_ANALYST_HOST* HostInterface();

// Slot 23: accepts four values and does nothing.
int PsReserved(void*, void*, void*, void*);

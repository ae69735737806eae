// Asking a registered protocol a question without an analysis context (the
// protocol-level queries: filter tables, type tables, names).
#pragma once

#include "sdk/zvsdk.h"

// The protocol's answer; `used` may be null when the caller does not need it.
int QueryProtocol(PROTOCOL_HANDLE protocol, DWORD code, const void* in, DWORD inLength, void* out,
                  DWORD outLength, DWORD* used);

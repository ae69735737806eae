// The names the PPPoE decoder shows for PPP protocol numbers, discovery packets, control
// codes and LCP option types.
#pragma once

#include "sdk/zvsdk.h"

namespace zv::pppoedecode {

// "Unknown" for numbers without a name.
const char* PppProtocolName(WORD protocol);
// PADI, PADO and PADR need session id 0; "Unknown packet type" otherwise.
const char* PppoeDiscoveryName(BYTE code, WORD sessionId);
// Codes 1 to 11; "Unknown LCP" otherwise.
const char* LcpCodeName(BYTE code);
// Codes 1 to 3; "Unknown PAP" otherwise.
const char* PapCodeName(BYTE code);
// The LCP names of codes 1 to 7; "Unknown IPCP" otherwise.
const char* IpcpCodeName(BYTE code);
// Types 1 to 8; "Unknown LCP Option" otherwise.
const char* LcpOptionName(BYTE type);

}  // namespace zv::pppoedecode

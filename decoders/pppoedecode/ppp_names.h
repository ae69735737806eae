// The names the PPPoE decoder shows for PPP protocol numbers (RFC 1661 section 2; the
// PPP DLL protocol numbers of RFC 1700), discovery packets (RFC 2516 section 5), control
// codes (LCP: RFC 1661 section 5; PAP: RFC 1334 section 2.2; IPCP: RFC 1332 section 2)
// and LCP option types (RFC 1661 section 6, RFC 1662 section 7.1).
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

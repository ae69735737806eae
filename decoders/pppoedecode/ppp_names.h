// The names the PPPoE decoder shows for discovery packets (RFC 2516 section 5), control
// codes (LCP: RFC 1661 section 5; PAP: RFC 1334 section 2.2; IPCP: RFC 1332 section 2;
// CHAP: RFC 1994 section 4) and LCP option types (RFC 1661 section 6, RFC 1662 section
// 7.1); PPP protocol numbers are named by sdk/ppp_protocol_names.h.
#pragma once

#include "sdk/ppp_protocol_names.h"
#include "sdk/zvsdk.h"

namespace zv::pppoedecode {

using decoder::PppProtocolName;

// PADI, PADO and PADR need session id 0; "Unknown packet type" otherwise.
const char* PppoeDiscoveryName(BYTE code, WORD sessionId);
// Codes 1 to 11; "Unknown LCP" otherwise.
const char* LcpCodeName(BYTE code);
// Codes 1 to 3; "Unknown PAP" otherwise.
const char* PapCodeName(BYTE code);
// The LCP names of codes 1 to 7; "Unknown IPCP" otherwise.
const char* IpcpCodeName(BYTE code);
// Codes 1 to 4; "Unknown CHAP" otherwise.
const char* ChapCodeName(BYTE code);
// Types 1 to 8; "Unknown LCP Option" otherwise.
const char* LcpOptionName(BYTE type);

}  // namespace zv::pppoedecode

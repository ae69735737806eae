// The PPPoE decoder library: the discovery and session stages of PPP over Ethernet
// (RFC 2516) and the PPP control protocols LCP (RFC 1661), PAP (RFC 1334) and IPCP
// (RFC 1332).
#pragma once

#include "sdk/decoder.h"

namespace zv::pppoedecode {

// The control protocols, which the session stage hands messages to.
extern decoder::Protocol gLcp;
extern decoder::Protocol gPap;
extern decoder::Protocol gIpcp;

int RegisterSessionStage();
int RegisterDiscoveryStage();
int RegisterLcp();
int RegisterPap();
int RegisterIpcp();

}  // namespace zv::pppoedecode

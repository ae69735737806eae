// The PPPoE decoder library: the discovery and session stages of PPP over Ethernet
// (RFC 2516) and the PPP control protocols LCP (RFC 1661), PAP (RFC 1334), IPCP
// (RFC 1332) and CHAP (RFC 1994), which the PPP link decoders (pppdecode) find by name.
#pragma once

#include "sdk/decoder.h"

namespace zv::pppoedecode {

// The control protocols, which the session stage hands messages to.
extern decoder::Protocol gLcp;
extern decoder::Protocol gPap;
extern decoder::Protocol gIpcp;
extern decoder::Protocol gChap;

int RegisterSessionStage();
int RegisterDiscoveryStage();
int RegisterLcp();
int RegisterPap();
int RegisterIpcp();
int RegisterChap();

}  // namespace zv::pppoedecode

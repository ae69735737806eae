// The Ethernet decoder library: "ETHERNET" (DIX Ethernet version 2.0, IEEE 802.3),
// "LLC" (IEEE 802.2), "SNAP" (IEEE Std 802, RFC 1042) and "BPDU" (IEEE 802.1D), and the
// Ethernet type table they share.
#pragma once

#include "sdk/decoder.h"

namespace zv::ethdecode {

extern decoder::Protocol gEthernet;
extern decoder::Protocol gLlc;
extern decoder::Protocol gSnap;
extern decoder::Protocol gBpdu;

int RegisterEthernet();
int RegisterLlc();
int RegisterSnap();
int RegisterBpdu();

// The type table's rows, ended by a row with an empty name.
extern const ZV_ETHERTYPE_ENTRY kEthertypeTable[];
// The name of the first row with that type, "Unknown" when there is none.
const char* EthertypeName(WORD ethertype);

// The protocols the type dispatch of Ethernet and SNAP hands frames to, bound once by the
// Ethernet protocol's BindHandler (which the host calls first).
extern decoder::EthertypeDispatch gEthertypeChildren;

}  // namespace zv::ethdecode

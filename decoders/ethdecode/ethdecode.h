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

// Looks up the protocols the type dispatch hands frames to (once, at bind time).
void BindEthertypeProtocols();
// The protocol for a type (IP, ARP, RARP, IPX, the PPPoE stages, LCP, PAP, IPCP); empty
// for other types and for protocols no library registered.
PROTOCOL_HANDLE EthertypeProtocol(WORD ethertype);

}  // namespace zv::ethdecode

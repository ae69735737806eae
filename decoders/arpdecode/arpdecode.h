// The ARP decoder library: "ARP" (RFC 826), "RARP" (RFC 903) and "VLAN" (IEEE 802.1Q
// tags, IEEE 802.1ad service tags), and the names they take from the Ethernet decoder.
#pragma once

#include "sdk/decoder.h"

namespace zv::arpdecode {

extern decoder::Protocol gArp;
extern decoder::Protocol gRarp;
extern decoder::Protocol gVlan;

int RegisterArp();
int RegisterRarp();
int RegisterVlan();

// The names the Ethernet decoder gives types, bound by ARP's BindHandler (the first of
// the library's protocols the host binds).
extern decoder::EthertypeNames gEthertypeNames;

}  // namespace zv::arpdecode

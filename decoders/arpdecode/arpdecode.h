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

// Finds the Ethernet decoder whose type names EthertypeName asks for (at bind time).
void BindEthertypeNames();
// The name the Ethernet decoder gives a type (its PA_QUERY_ETHERTYPE_NAME), "Unknown"
// without an Ethernet decoder.
const char* EthertypeName(WORD ethertype);

}  // namespace zv::arpdecode

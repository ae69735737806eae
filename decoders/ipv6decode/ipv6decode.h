// The IPv6 decoder library: "IPv6" (RFC 8200, with its extension headers) and "ICMPv6"
// (RFC 4443, neighbour discovery of RFC 4861, multicast listener discovery of RFC 2710
// and RFC 3810), and the protocol names they take from the IP decoder.
#pragma once

#include "sdk/decoder.h"

namespace zv::ipv6decode {

extern decoder::Protocol gIpv6;
extern decoder::Protocol gIcmpv6;

int RegisterIpv6();
int RegisterIcmpv6();

// Finds the IP decoder whose protocol-number names IpProtocolName asks for (bind time).
void BindIpProtocolNames();
// The keyword the IP decoder gives a protocol number (its PA_QUERY_IP_PROTOCOL_NAME),
// "Unknown" without an IP decoder.
const char* IpProtocolName(BYTE protocol);

}  // namespace zv::ipv6decode

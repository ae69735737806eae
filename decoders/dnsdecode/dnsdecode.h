// The DNS decoder library: "DNS" (RFC 1034, RFC 1035), "MDNS" (RFC 6762, the same message
// on UDP port 5353) and "DNS-TCP" (the length before each message on TCP, RFC 7766).
#pragma once

#include "sdk/decoder.h"

namespace zv::dnsdecode {

extern decoder::Protocol gDns;
extern decoder::Protocol gMdns;
extern decoder::Protocol gDnsOverTcp;

int RegisterDns();
int RegisterMdns();
int RegisterDnsOverTcp();

}  // namespace zv::dnsdecode

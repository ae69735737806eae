// The TCP/IP decoder library: "IP" (RFC 791), "TCP" (RFC 793), "UDP" (RFC 768), "ICMP"
// (RFC 792), "IGMP" (RFC 988, RFC 1112), "POP3" (RFC 1939), "SMTP" (RFC 5321) and "WINS"
// (RFC 1001, RFC 1002), and what they share.
#pragma once

#include "sdk/decoder.h"

namespace zv::tcpipdecode {

extern decoder::Protocol gIp;
extern decoder::Protocol gTcp;
extern decoder::Protocol gUdp;
extern decoder::Protocol gIcmp;
extern decoder::Protocol gIgmp;
extern decoder::Protocol gPop3;
extern decoder::Protocol gSmtp;
extern decoder::Protocol gWins;

int RegisterIp();
int RegisterTcp();
int RegisterUdp();
int RegisterIcmp();
int RegisterIgmp();
int RegisterPop3();
int RegisterSmtp();
int RegisterWins();

}  // namespace zv::tcpipdecode

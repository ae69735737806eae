// The TCP/IP decoder library: "IP", "TCP", "UDP", "ICMP", "IGMP", "POP3", "SMTP" and
// "WINS", and what they share.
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

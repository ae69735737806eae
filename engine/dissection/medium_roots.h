// The root protocol of each medium: the decoder that takes a packet's first byte.
#pragma once

#include "sdk/zvsdk.h"

// By link type (link_type_medium.h): Ethernet "ETHERNET", IPv4 "IP", raw IP and IPv6
// "RAWIP", Linux cooked "SLL" and "SLL2", BSD loopback "NULL" and "LOOP", PPP "PPP",
// "PPP-HDLC" and Cisco HDLC "CHDLC", 802.11 "RADIOTAP" and "802.11"; the connection
// monitor's transport media "TCP" (16) and "UDP" (17). Empty for any other medium.
const char* RootProtocolName(DWORD medium);

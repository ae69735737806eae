// The link-layer decoder library for captures whose frames carry no Ethernet header:
// "SLL" and "SLL2" (Linux cooked capture, the headers libpcap writes for the "any"
// device), "RAWIP" (IP without a link-layer header) and "NULL" and "LOOP" (the BSD
// loopback encapsulation). Each is the root of its link type's medium.
#pragma once

#include "sdk/decoder.h"

namespace zv::linkdecode {

// "SLL" and "SLL2"; the status of the first that failed.
int RegisterCooked();
int RegisterRawIp();
// "NULL" and "LOOP"; the status of the first that failed.
int RegisterLoopback();

}  // namespace zv::linkdecode

// The texts by which connections are shown: TCP state names, endpoints, kinds.
#pragma once

#include <string>

#include "platform/driver/connection_records.h"

// "CLOSE", "LISTENING", "SYN SENT", ... "DELETE TCB" for states 0 to 11; empty otherwise.
const char* ConnectionStateName(LONG state);

// "TCP", "UDP" or "IP" by entry kind; "Unknown" for any other.
const char* ConnectionKindName(DWORD kind);

// The window's form: each octet right-aligned in three characters ("%3d.%3d.%3d.%3d"), or
// the computer's name for address 0, then ":" and the port. Address and port in network order.
std::string ConnectionEndpointText(DWORD address, WORD port);

// The plain form: "10.0.0.5:1025".
std::string ConnectionEndpointPlainText(DWORD address, WORD port);

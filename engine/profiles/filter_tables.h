// The address filter tables and switches kept by the "ETHERNET" and "IP" decoders,
// reached through their protocol-level queries (132 to 136).
#pragma once

#include <vector>

#include "sdk/zvsdk.h"

constexpr const char* kEthernetFilterProtocol = "ETHERNET";
constexpr const char* kIpFilterProtocol = "IP";

// The registered protocol of that name when it keeps a filter table (it answers
// PA_QUERY_RESERVED with PS_SUCCESS); empty otherwise.
PROTOCOL_HANDLE FindFilterProtocol(const char* name);

// The decoder's table; false (entries emptied) when it cannot be had.
bool GetFilterTable(PROTOCOL_HANDLE protocol, std::vector<ZV_ETHERNET_FILTER>& entries);
// Replaces the decoder's table with the entries; the query's status.
int SetFilterTable(PROTOCOL_HANDLE protocol, const std::vector<ZV_ETHERNET_FILTER>& entries);
// The decoder's switch (1 on, 0 off); false when it cannot be had.
bool GetFilterEnable(PROTOCOL_HANDLE protocol, DWORD* enabled);
// Sets the decoder's switch (non-zero = on); the query's status.
int SetFilterEnable(PROTOCOL_HANDLE protocol, DWORD enabled);

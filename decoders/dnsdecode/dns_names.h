// The names the DNS decoder shows for header and record values (RFC 1035).
#pragma once

#include "sdk/zvsdk.h"

namespace zv::dnsdecode {

// 0 "Query", 1 "IQuery", 2 "Status", others "Unsupported".
const char* DnsOpcodeName(DWORD opcode);
// The response code (bits 3-0 of the second flags byte): 0 to 5 named, others "Unsupported".
const char* DnsRcodeName(DWORD rcode);
// Record types 1 to 16 and 252 to 255 named, others "Unsupported".
const char* DnsTypeName(DWORD type);
// Classes 1 to 4 named, others "Unsupported".
const char* DnsClassName(DWORD dnsClass);

}  // namespace zv::dnsdecode

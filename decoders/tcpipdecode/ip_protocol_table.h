// The IP protocol-number table (the answer to PA_QUERY_IP_PROTOCOL_TABLE) and the names
// taken from it: the IANA registry of assigned internet protocol numbers.
#pragma once

#include "sdk/zvsdk.h"

namespace zv::tcpipdecode {

// 137 rows, then a row whose keyword is empty.
extern const ZV_IP_PROTOCOL_ENTRY kIpProtocolTable[];

// The keyword of the first row that covers the number (a single number, or a range),
// "Unsupported" when none does.
const char* IpProtocolName(BYTE number);

}  // namespace zv::tcpipdecode

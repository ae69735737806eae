// The names of PPP protocol numbers (RFC 1661 section 2; the PPP DLL protocol numbers of
// RFC 1700 and the IANA PPP DLL protocol registry), shown by every layer that carries a
// PPP protocol field: the PPPoE session stage, PPP and PPP in HDLC framing.
#pragma once

#include "sdk/zvsdk.h"

namespace zv::decoder {

// "Unknown" for numbers without a name. The table is the one the PPPoE decoder has
// always shown (IPv6's numbers are not in it; the PPP decoders name them themselves).
const char* PppProtocolName(WORD protocol);

}  // namespace zv::decoder

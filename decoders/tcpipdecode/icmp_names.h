// Names of ICMP message types and codes (RFC 792 and the documents icmp_names.cpp names).
#pragma once

#include "sdk/decoder.h"

namespace zv::tcpipdecode {

const char* IcmpTypeName(BYTE type);
// Types 3, 5 and 11: the code's name; types 12, 30 and 31: "<type name>(<code name>)";
// empty otherwise, and for codes without a name.
decoder::FixedText<160> IcmpCodeText(BYTE type, BYTE code);
// The code text when it is not empty, else the type name.
decoder::FixedText<160> IcmpDescription(BYTE type, BYTE code);

}  // namespace zv::tcpipdecode

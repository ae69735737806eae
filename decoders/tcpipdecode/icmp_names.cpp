// ICMP type and code names: RFC 792; destination unreachable codes 6 to 12 (RFC 1122)
// and 13 to 15 (RFC 1812); address mask (RFC 950), router (RFC 1256), traceroute
// (RFC 1393) and conversion error (RFC 1475) messages; the later types as the IANA ICMP
// type registry names them.
#include "decoders/tcpipdecode/icmp_names.h"

#include <iterator>

namespace zv::tcpipdecode {

using namespace zv::decoder;

namespace {

// A single pointer, shared by the table gaps and by IcmpTypeName's fallback.
const char* const kUnknownMessage = "Unknown Message";

// Indexed directly by type 0 to 18 (19 entries); the slots for types 1, 2, 6 and 7 hold
// kUnknownMessage.
const char* const kTypeNames[] = {
    "Echo Reply",           kUnknownMessage,        kUnknownMessage,       "Destination Unreachable",
    "Source Quench",        "Redirect (change route)", kUnknownMessage,    kUnknownMessage,
    "Echo Request",         "Rounter Request",      "Rounter Reply",       "Time Exceeded",
    "Parameter Problem",    "Timestamp Request",    "Timestamp Reply",     "Information Request",
    "Information Reply",    "Address Mask Request", "Address Mask Reply",
};

struct LaterType {
  BYTE type;
  const char* name;
};
// Sparse types are searched linearly. Types 19 to 29, 37, 38 and anything above 39 match nothing
// and become kUnknownMessage.
const LaterType kLaterTypeNames[] = {
    {30, "Traceroute"},
    {31, "Datagram Conversion Error"},
    {32, "Mobile Host Redirect"},
    {33, "IPv6 Where-Are-You"},
    {34, "IPv6 I-Am-Here"},
    {35, "Mobile Registration Request"},
    {36, "Mobile Registration Reply"},
    {39, "Skip"},
};

// Indexed by code: 16 entries cover codes 0 to 15.
const char* const kUnreachableCodes[] = {
    "Net Unreachable",
    "Host Unreachable",
    "Protocol Unreachable",
    "Port Unreachable",
    "Fragmentation Needed and Don't Fragment was Set",
    "Source Route Failed",
    "Destination Network Unknown",
    "Destination Host Unknown",
    "Source Host Isolated",
    "Communication with Destination Network is Administratively Prohibited",
    "Communication with Destination Host is Administratively Prohibited",
    "Destination Network Unreachable for Type of Service",
    "Destination Host Unreachable for Type of Service",
    "Communication Administratively Prohibited",
    "Host Precedence Violation",
    "Precedence cutoff in effect",
};
const char* const kRedirectCodes[] = {
    "Redirect Datagram for the Network (or subnet)",
    "Redirect Datagram for the Host",
    "Redirect Datagram for the Type of Service and Network",
    "Redirect Datagram for the Type of Service and Host",
};
const char* const kTimeExceededCodes[] = {
    "Time to Live exceeded in Transit",
    "Fragment Reassembly Time Exceeded",
};
const char* const kParameterProblemCodes[] = {
    "Pointer indicates the error",
    "Missing a Required Option",
    "Bad Length",
};
const char* const kTracerouteCodes[] = {
    "Outbound Packet successfully forwarded",
    "No route for Outbound Packet; packet discarded",
};
const char* const kConversionErrorCodes[] = {
    "Unknown/unspecified error",
    "Don't Convert option present",
    "Unknown mandatory option present",
    "Known unsupported option present",
    "Unsupported transport protocol",
    "Overall length exceeded",
    "IP header length exceeded",
    "Transport protocol > 255",
    "Port conversion out of range",
    "Transport header length exceeded",
    "32 Bit Rollover missing and ACK set",
    "Unknown mandatory transport option present",
};

// N is the table length deduced from the array, so a code at or beyond it gives nullptr; for
// example redirect code 4 has no name because that table holds four entries.
template <size_t N>
const char* CodeName(const char* const (&names)[N], BYTE code) {
  return code < N ? names[code] : nullptr;
}

}  // namespace

// Types below 19 index the table directly; any other type goes through the sparse list.
const char* IcmpTypeName(BYTE type) {
  if (type < std::size(kTypeNames)) return kTypeNames[type];
  for (const LaterType& entry : kLaterTypeNames) {
    if (entry.type == type) return entry.name;
  }
  return kUnknownMessage;
}

// Only types 3, 5, 11, 12, 30 and 31 have code tables. For example, type 12 code 1 gives
// "Parameter Problem(Missing a Required Option)", and type 3 code 3 gives "Port Unreachable".
FixedText<160> IcmpCodeText(BYTE type, BYTE code) {
  FixedText<160> text;
  const char* name = nullptr;
  bool withTypeName = false;
  switch (type) {
    case 3: name = CodeName(kUnreachableCodes, code); break;
    case 5: name = CodeName(kRedirectCodes, code); break;
    case 11: name = CodeName(kTimeExceededCodes, code); break;
    case 12:
      name = CodeName(kParameterProblemCodes, code);
      withTypeName = true;
      break;
    case 30:
      name = CodeName(kTracerouteCodes, code);
      withTypeName = true;
      break;
    case 31:
      name = CodeName(kConversionErrorCodes, code);
      withTypeName = true;
      break;
    default: break;
  }
  // With no name, the text is returned without being written, which callers test through its first
  // character.
  if (name == nullptr) return text;
  if (withTypeName) {
    // Output is bounded by the 160-byte buffer handed to FormatText.
    FormatText(text.text, sizeof text.text, "%s(%s)", IcmpTypeName(type), name);
  } else {
    FormatText(text.text, sizeof text.text, "%s", name);
  }
  return text;
}

// Type 8 code 0 has no code text and so yields the type name. Type 3 code 20 lies beyond its table
// and yields "Destination Unreachable".
FixedText<160> IcmpDescription(BYTE type, BYTE code) {
  FixedText<160> text = IcmpCodeText(type, code);
  if (text.text[0] == '\0') FormatText(text.text, sizeof text.text, "%s", IcmpTypeName(type));
  return text;
}

}  // namespace zv::tcpipdecode

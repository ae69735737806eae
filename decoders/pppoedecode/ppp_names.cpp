// Name tables: PPP protocol numbers (RFC 1661 section 2, RFC 1700), PPPoE discovery
// packets (RFC 2516 section 5), LCP, PAP and IPCP codes (RFC 1661 section 5, RFC 1334
// section 2.2, RFC 1332 section 2) and LCP option types (RFC 1661 section 6, RFC 1662
// section 7.1).
#include "decoders/pppoedecode/ppp_names.h"

#include <iterator>

namespace zv::pppoedecode {

namespace {

struct NamedProtocol {
  WORD protocol;
  const char* name;
};

const NamedProtocol kPppProtocols[] = {
    {0x0001, "Padding Protocol"},
    {0x0021, "Internet Protocol"},
    {0x0023, "OSI Network Layer"},
    {0x0025, "Xerox NS IDP"},
    {0x0027, "DECnet Phase IV"},
    {0x0029, "Appletalk"},
    {0x002B, "Novell IPX"},
    {0x002D, "Van Jacobson Compressed TCP/IP"},
    {0x002F, "Van Jacobson Uncompressed TCP/IP"},
    {0x0031, "Bridging PDU"},
    {0x0033, "Stream Protocol (ST-II)"},
    {0x0035, "Banyan Vines"},
    {0x0039, "AppleTalk EDDP"},
    {0x003B, "AppleTalk SmartBuffered"},
    {0x003D, "Multi-Link"},
    {0x00FD, "1st choice compression"},
    {0x0201, "802.1d Hello Packets"},
    {0x0203, "IBM Source Routing BPDU"},
    {0x0231, "Luxcom"},
    {0x0233, "Sigma Network Systems"},
    {0x8021, "Internet Protocol Control Protocol"},
    {0x8023, "OSI Network Layer Control Protocol"},
    {0x8025, "Xerox NS IDP Control Protocol"},
    {0x8027, "DECnet Phase IV Control Protocol"},
    {0x8029, "Appletalk Control Protocol"},
    {0x802B, "Novell IPX Control Protocol"},
    {0x8031, "Bridging NCP"},
    {0x8033, "Stream Protocol Control Protocol"},
    {0x8035, "Banyan Vines Control Protocol"},
    {0x803D, "Multi-Link Control Protocol"},
    {0x80FD, "Compression Control Protocol"},
    {0xC021, "Link Control Protocol"},
    {0xC023, "Password Authentication Protocol"},
    {0xC025, "Link Quality Report"},
    {0xC223, "Challenge Handshake Authentication Protocol"},
};

const char* const kLcpCodes[] = {
    "Configure-Request", "Configure-Ack", "Configure-Nak", "Configure-Reject", "Terminate-Request", "Terminate-Ack",
    "Code-Reject",       "Protocol-Reject", "Echo-Request", "Echo-Reply",     "Discard-Request",
};
constexpr BYTE kIpcpCodeCount = 7;  // IPCP uses the first seven LCP names

const char* const kPapCodes[] = {"Authenticate-Request", "Authenticate-Ack", "Authenticate-Nak"};

const char* const kLcpOptions[] = {
    "Maximum Receive Unit", "Async Control Character Map", "Authentication Protocol",    "Quality Protocol",
    "Magic Number",         "RESERVED",                    "Protocol Field Compression", "Address and Control Field Compression",
};

// names[code - 1] for codes 1 to count, else `unknown`.
template <size_t N>
const char* NumberedName(const char* const (&names)[N], BYTE code, BYTE count, const char* unknown) {
  return code >= 1 && code <= count && code <= N ? names[code - 1] : unknown;
}

}  // namespace

const char* PppProtocolName(WORD protocol) {
  for (const NamedProtocol& row : kPppProtocols) {
    if (row.protocol == protocol) return row.name;
  }
  return "Unknown";
}

const char* PppoeDiscoveryName(BYTE code, WORD sessionId) {
  if (code == 0x09 && sessionId == 0) return "The PPPoE Active Discovery Initiation (PADI) packet";
  if (code == 0x07 && sessionId == 0) return "The PPPoE Active Discovery Offer (PADO) packet";
  if (code == 0x19 && sessionId == 0) return "The PPPoE Active Discovery Request (PADR) packet";
  if (code == 0x65) return "The PPPoE Active Discovery Session-confirmation (PADS) packet";
  if (code == 0xA7) return "The PPPoE Active Discovery Terminate (PADT) packet";
  return "Unknown packet type";
}

const char* LcpCodeName(BYTE code) { return NumberedName(kLcpCodes, code, std::size(kLcpCodes), "Unknown LCP"); }
const char* PapCodeName(BYTE code) { return NumberedName(kPapCodes, code, std::size(kPapCodes), "Unknown PAP"); }
const char* IpcpCodeName(BYTE code) { return NumberedName(kLcpCodes, code, kIpcpCodeCount, "Unknown IPCP"); }
const char* LcpOptionName(BYTE type) {
  return NumberedName(kLcpOptions, type, std::size(kLcpOptions), "Unknown LCP Option");
}

}  // namespace zv::pppoedecode

// Name tables: PPPoE discovery packets (RFC 2516 section 5), LCP, PAP, IPCP and CHAP
// codes (RFC 1661 section 5, RFC 1334 section 2.2, RFC 1332 section 2, RFC 1994 section
// 4) and LCP option types (RFC 1661 section 6, RFC 1662 section 7.1).
#include "decoders/pppoedecode/ppp_names.h"

#include <iterator>

namespace zv::pppoedecode {

namespace {

const char* const kLcpCodes[] = {
    "Configure-Request", "Configure-Ack", "Configure-Nak", "Configure-Reject", "Terminate-Request", "Terminate-Ack",
    "Code-Reject",       "Protocol-Reject", "Echo-Request", "Echo-Reply",     "Discard-Request",
};
constexpr BYTE kIpcpCodeCount = 7;  // IPCP uses the first seven LCP names

const char* const kPapCodes[] = {"Authenticate-Request", "Authenticate-Ack", "Authenticate-Nak"};

const char* const kChapCodes[] = {"Challenge", "Response", "Success", "Failure"};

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
const char* ChapCodeName(BYTE code) {
  return NumberedName(kChapCodes, code, std::size(kChapCodes), "Unknown CHAP");
}
const char* LcpOptionName(BYTE type) {
  return NumberedName(kLcpOptions, type, std::size(kLcpOptions), "Unknown LCP Option");
}

}  // namespace zv::pppoedecode

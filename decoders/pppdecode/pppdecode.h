// The PPP link decoder library: "PPP" (PPP, with or without the HDLC-like address and
// control bytes), "PPP-HDLC" (PPP in HDLC-like framing, or Cisco PPP) and "CHDLC" (Cisco
// HDLC), each the root of its link type's medium, and the PPP protocol table they share.
// The control protocols they hand messages to (LCP, PAP, IPCP, CHAP) are the PPPoE
// decoder library's, found by name.
#pragma once

#include "sdk/decoder.h"

namespace zv::pppdecode {

// "PPP" and "PPP-HDLC"; the status of the first that failed.
int RegisterPpp();
int RegisterCiscoHdlc();

// The protocols PPP protocol numbers hand messages to (IP, IPv6, LCP, PAP, IPCP, CHAP),
// looked up by name at bind time.
class PppProtocolDispatch {
 public:
  // Looks the protocols up and appends them to `children`.
  void Bind(decoder::ChildList& children);
  // The protocol for a number, empty for others and for protocols not registered.
  PROTOCOL_HANDLE Protocol(WORD pppProtocol) const;

 private:
  static constexpr int kEntries = 6;
  PROTOCOL_HANDLE handles_[kEntries] = {};
};

// True for the control protocols whose messages begin with a 4-byte code, identifier and
// length (LCP, PAP, IPCP, CHAP).
bool IsControlProtocol(WORD pppProtocol);

// The name of a PPP protocol number: the PPPoE decoder's table, with IPv6's numbers.
const char* ProtocolName(WORD pppProtocol);

}  // namespace zv::pppdecode

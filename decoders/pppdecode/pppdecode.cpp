// The PPP link decoder library's load entry and the PPP protocol numbers (RFC 1661
// section 2; IPv6 and IPV6CP: RFC 5072 section 3) it hands messages on by.
#include "decoders/pppdecode/pppdecode.h"

namespace zv::pppdecode {

namespace {

struct DispatchRow {
  WORD pppProtocol;
  const char* protocolName;
};

constexpr DispatchRow kRows[] = {
    {0x0021, "IP"},  {0x0057, "IPv6"}, {0xC021, "LCP"},
    {0xC023, "PAP"}, {0x8021, "IPCP"}, {0xC223, "CHAP"},
};

}  // namespace

void PppProtocolDispatch::Bind(decoder::ChildList& children) {
  static_assert(sizeof kRows / sizeof kRows[0] == kEntries);
  for (int i = 0; i < kEntries; ++i) handles_[i] = children.Bind(kRows[i].protocolName);
}

PROTOCOL_HANDLE PppProtocolDispatch::Protocol(WORD pppProtocol) const {
  for (int i = 0; i < kEntries; ++i) {
    if (kRows[i].pppProtocol == pppProtocol) return handles_[i];
  }
  return nullptr;
}

bool IsControlProtocol(WORD pppProtocol) {
  return pppProtocol == 0xC021 || pppProtocol == 0xC023 || pppProtocol == 0x8021 || pppProtocol == 0xC223;
}

const char* ProtocolName(WORD pppProtocol) {
  if (pppProtocol == 0x0057) return "Internet Protocol version 6";
  if (pppProtocol == 0x8057) return "IPv6 Control Protocol";
  return decoder::PppProtocolName(pppProtocol);
}

}  // namespace zv::pppdecode

// Registers "PPP", "PPP-HDLC" and "CHDLC"; the library is refused only when none could be
// registered.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::pppdecode;
  zv::decoder::AttachHost(host);
  int ppp = RegisterPpp();
  int cisco = RegisterCiscoHdlc();
  return ppp != PS_SUCCESS && cisco != PS_SUCCESS ? PS_FAILURE : PS_SUCCESS;
}

// The PPPoE decoder library's load entry: PPPoE (RFC 2516), LCP (RFC 1661), PAP (RFC 1334),
// IPCP (RFC 1332) and CHAP (RFC 1994).
#include "decoders/pppoedecode/pppoedecode.h"

// Registers both PPPoE stages, then LCP, PAP, IPCP and CHAP. The library is refused
// (PS_FAILURE) only when neither stage could be registered; the control protocols are
// then not registered.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::pppoedecode;
  zv::decoder::AttachHost(host);
  int session = RegisterSessionStage();
  int discovery = RegisterDiscoveryStage();
  if (session != PS_SUCCESS && discovery != PS_SUCCESS) return PS_FAILURE;
  RegisterLcp();
  RegisterPap();
  RegisterIpcp();
  RegisterChap();
  return PS_SUCCESS;
}

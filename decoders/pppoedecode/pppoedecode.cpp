// The PPPoE decoder library's load entry: PPPoE (RFC 2516), LCP (RFC 1661), PAP (RFC 1334)
// and IPCP (RFC 1332).
#include "decoders/pppoedecode/pppoedecode.h"

// Registers both PPPoE stages, then LCP, PAP and IPCP. The library is refused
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
  return PS_SUCCESS;
}

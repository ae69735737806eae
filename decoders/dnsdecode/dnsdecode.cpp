// The DNS decoder library's load entry: "DNS" (RFC 1034, RFC 1035), "MDNS" and "DNS-TCP".
#include "decoders/dnsdecode/dnsdecode.h"

// Registers "DNS"; the library stays loaded only when that registration succeeded. The
// later registrations are not checked.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::dnsdecode;
  zv::decoder::AttachHost(host);
  int status = RegisterDns();
  if (status != PS_SUCCESS) return status;
  RegisterMdns();
  RegisterDnsOverTcp();
  return PS_SUCCESS;
}

// The DNS decoder library's load entry: "DNS" (RFC 1034, RFC 1035).
#include "decoders/dnsdecode/dnsdecode.h"

#include "sdk/decoder.h"

// Registers "DNS"; the library stays loaded only when that registration succeeded.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  zv::decoder::AttachHost(host);
  return zv::dnsdecode::RegisterDns();
}

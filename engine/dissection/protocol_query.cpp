/*
 * Forwards a protocol-level query to the protocol's handler with a null analysis context, and
 * gives the handler somewhere to write `used` even when the caller passes none.
 */
#include "engine/dissection/protocol_query.h"

int QueryProtocol(PROTOCOL_HANDLE protocol, DWORD code, const void* in, DWORD inLength, void* out,
                  DWORD outLength, DWORD* used) {
  if (protocol == nullptr || protocol->QueryHandler == nullptr) return PS_UNSUPPORTED_QUERY;
  DWORD ignored = 0;
  return protocol->QueryHandler(nullptr, code, in, inLength, out, outLength, used != nullptr ? used : &ignored);
}

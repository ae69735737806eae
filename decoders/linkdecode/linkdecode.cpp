// The link-layer decoder library's load entry: Linux cooked capture v1 and v2, raw IP
// and BSD loopback.
#include "decoders/linkdecode/linkdecode.h"

// Registers every protocol; the library is refused only when none could be registered.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::linkdecode;
  zv::decoder::AttachHost(host);
  int cooked = RegisterCooked();
  int rawIp = RegisterRawIp();
  int loopback = RegisterLoopback();
  bool none = cooked != PS_SUCCESS && rawIp != PS_SUCCESS && loopback != PS_SUCCESS;
  return none ? PS_FAILURE : PS_SUCCESS;
}

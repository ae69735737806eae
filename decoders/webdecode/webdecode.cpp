// The web decoder library's load entry.
#include "decoders/webdecode/webdecode.h"

// A failure to register "HTTP" unloads the library; later registrations are not checked.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::webdecode;
  zv::decoder::AttachHost(host);
  int status = RegisterHttp();
  if (status != PS_SUCCESS) return status;
  RegisterFtp();
  RegisterFtpData();
  return PS_SUCCESS;
}

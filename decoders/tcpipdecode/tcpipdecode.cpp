// The TCP/IP decoder library's load entry: the eight protocols tcpipdecode.h lists with
// their RFCs, registered in their fixed order.
#include "decoders/tcpipdecode/tcpipdecode.h"

// A failure to register "IP" unloads the library; later registrations are not checked.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::tcpipdecode;
  zv::decoder::AttachHost(host);
  int status = RegisterIp();
  if (status != PS_SUCCESS) return status;
  RegisterTcp();
  RegisterUdp();
  RegisterIcmp();
  RegisterIgmp();
  RegisterPop3();
  RegisterSmtp();
  RegisterWins();
  return PS_SUCCESS;
}

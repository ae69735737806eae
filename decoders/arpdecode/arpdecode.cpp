// The ARP decoder library's load entry and the type names its protocols ask the
// Ethernet decoder for.
#include "decoders/arpdecode/arpdecode.h"

namespace zv::arpdecode {

decoder::EthertypeNames gEthertypeNames;

}  // namespace zv::arpdecode

// A failure to register "ARP" unloads the library; later registrations are not checked.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::arpdecode;
  zv::decoder::AttachHost(host);
  int status = RegisterArp();
  if (status != PS_SUCCESS) return status;
  RegisterRarp();
  RegisterVlan();
  return PS_SUCCESS;
}

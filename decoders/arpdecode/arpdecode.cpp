// The ARP decoder library's load entry and the type names its protocols ask the
// Ethernet decoder for.
#include "decoders/arpdecode/arpdecode.h"

namespace zv::arpdecode {

namespace {
PROTOCOL_HANDLE gEthernet = nullptr;
}  // namespace

void BindEthertypeNames() { gEthernet = decoder::FindProtocol("ETHERNET"); }

const char* EthertypeName(WORD ethertype) {
  if (gEthernet == nullptr) return "Unknown";
  const BYTE type[2] = {static_cast<BYTE>(ethertype >> 8), static_cast<BYTE>(ethertype)};
  const char* name = nullptr;
  DWORD used = 0;
  int status = gEthernet->QueryHandler(nullptr, PA_QUERY_ETHERTYPE_NAME, type, sizeof type, &name, sizeof name, &used);
  return status == PS_SUCCESS && name != nullptr ? name : "Unknown";
}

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

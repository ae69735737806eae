// The IPv6 decoder library's load entry and the protocol-number names its protocols ask
// the IP decoder for.
#include "decoders/ipv6decode/ipv6decode.h"

namespace zv::ipv6decode {

namespace {
PROTOCOL_HANDLE gIp = nullptr;
}  // namespace

void BindIpProtocolNames() { gIp = decoder::FindProtocol("IP"); }

const char* IpProtocolName(BYTE protocol) {
  if (gIp == nullptr) return "Unknown";
  const char* name = nullptr;
  DWORD used = 0;
  int status = gIp->QueryHandler(nullptr, PA_QUERY_IP_PROTOCOL_NAME, &protocol, 1, &name, sizeof name, &used);
  return status == PS_SUCCESS && name != nullptr ? name : "Unknown";
}

}  // namespace zv::ipv6decode

// A failure to register "IPv6" unloads the library; the ICMPv6 registration is not checked.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::ipv6decode;
  zv::decoder::AttachHost(host);
  int status = RegisterIpv6();
  if (status != PS_SUCCESS) return status;
  RegisterIcmpv6();
  return PS_SUCCESS;
}

// The Ethernet decoder library's load entry and the Ethernet type tables: the names of
// type values (the Length/Type field, IEEE 802.3 clause 3.2.6; values from the IEEE
// EtherType registry) and the protocols the type dispatch hands frames to.
#include "decoders/ethdecode/ethdecode.h"

namespace zv::ethdecode {

const ZV_ETHERTYPE_ENTRY kEthertypeTable[] = {
    {0x0060, 0, "LOOKBACK"},
    {0x0200, 0, "ECHO"},
    {0x0400, 0, "Xerox PUP"},
    {0x0800, 0, "Internet Protocol"},
    {0x0805, 0, "X.25"},
    {0x0806, 0, "ARP"},
    {0x08FF, 0, "AX.25"},
    {0x6000, 0, "DEC Assigned proto"},
    {0x6001, 0, "DEC DNA Dump/Load"},
    {0x6002, 0, "DEC DNA Remote Console"},
    {0x6003, 0, "DEC DNA Routing"},
    {0x6004, 0, "DEC LAT"},
    {0x6005, 0, "DEC Diagnostics"},
    {0x6006, 0, "DEC Customer use"},
    {0x6007, 0, "DEC Systems Comms Arch"},
    {0x8035, 0, "Reverse Addr Res packet"},
    {0x809B, 0, "Appletalk DDP"},
    {0x80F3, 0, "Appletalk AARP"},
    {0x8137, 0, "IPX"},
    {0x86DD, 0, "IPv6"},
    {0x8864, 0, "PPPoE Session Stage"},
    {0x8863, 0, "PPPoE Discovery Stage"},
    {0xC021, 0, "Link Control Protocol(LCP)"},
    {0xC023, 0, "Password Authentication Protocol(PAP)"},
    {0x8021, 0, "Internet Protocol Control Protocol(IPCP)"},
    {0, 0, ""},
};

const char* EthertypeName(WORD ethertype) {
  for (const ZV_ETHERTYPE_ENTRY& row : kEthertypeTable) {
    if (row.Name[0] != '\0' && row.Ethertype == ethertype) return row.Name;
  }
  return "Unknown";
}

decoder::EthertypeDispatch gEthertypeChildren;

}  // namespace zv::ethdecode

// Registers the four protocols; a failure to register "ETHERNET" unloads the library.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::ethdecode;
  zv::decoder::AttachHost(host);
  int status = RegisterEthernet();
  if (status != PS_SUCCESS) return status;
  RegisterLlc();
  RegisterSnap();
  RegisterBpdu();
  return PS_SUCCESS;
}

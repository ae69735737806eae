// The library's load entry and the PPPoE header fields both stages show.
#include "decoders/pppoedecode/pppoedecode.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

void DescribePppoeHeader(const FrameView& header, FieldNode* top, FieldTree& tree) {
  BYTE versionAndType = header.U8(kVersionAndType);
  tree.Add(top, Bits(kVersionAndType, 4, 4), "Version", "Version = 0x%02X", versionAndType >> 4);
  tree.Add(top, Bits(kVersionAndType, 0, 4), "Type", "Type = 0x%02X", versionAndType & 0x0F);
  tree.Add(top, Bytes(kCode, 1), "Code", "Code = 0x%02X", header.U8(kCode));
  tree.Add(top, Bytes(kSessionId, 2), "Session Id", "Session Id = 0x%04X", header.U16(kSessionId));
  WORD length = header.U16(kPayloadLength);
  tree.Add(top, Bytes(kPayloadLength, 2), "Length", "Length = %u(0x%04X)", length, length);
}

}  // namespace zv::pppoedecode

// Registers both PPPoE stages, then LCP, PAP and IPCP. The library is refused (1) only
// when neither stage could be registered; the control protocols are then not registered.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::pppoedecode;
  zv::decoder::AttachHost(host);
  int session = RegisterSessionStage();
  int discovery = RegisterDiscoveryStage();
  if (session != PS_SUCCESS && discovery != PS_SUCCESS) return PS_FAILURE;
  RegisterLcp();
  RegisterPap();
  RegisterIpcp();
  return PS_SUCCESS;
}

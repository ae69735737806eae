// LLC (IEEE 802.2): "LLC", the header after an 802.3 length field. SAP AA goes to SNAP
// (RFC 1042), E0 to IPX, 42 to the spanning-tree BPDU (IEEE 802.1D).
#include "decoders/ethdecode/ethdecode.h"

namespace zv::ethdecode {

using namespace zv::decoder;

Protocol gLlc{"LLC", "Logical Link Control(LLC)", "LLC"};

namespace {

// DSAP, SSAP and one control byte.
constexpr DWORD kHeaderLength = 3;

struct LlcContext {
  LayerContext layer;
  BYTE dsap;
  BYTE ssap;
  BYTE control;
  const char* upperName;  // the protocol the SAP pair names, or the empty text
};

// Set by BindLlc. A handle that FindProtocol returns as null is left out of the child list.
PROTOCOL_HANDLE gSnapChild = nullptr;
PROTOCOL_HANDLE gIpxChild = nullptr;
PROTOCOL_HANDLE gBpduChild = nullptr;

int BindLlc() {
  gSnapChild = FindProtocol("SNAP");
  gIpxChild = FindProtocol("IPX");
  gBpduChild = FindProtocol("BPDU");
  // Only non-null handles join the child list, in the order SNAP, IPX, BPDU.
  for (PROTOCOL_HANDLE child : {gSnapChild, gIpxChild, gBpduChild}) {
    if (child != nullptr) gLlc.children.Append(child);
  }
  return 0;
}

struct UpperProtocol {
  PROTOCOL_HANDLE handle;
  const char* name;
};

// SAP pair AA-AA: SNAP; E0-E0: IPX; 42-42 followed by two zero bytes: a BPDU.
UpperProtocol SelectUpperProtocol(const FrameView& frame) {
  BYTE dsap = frame.U8(0);
  BYTE ssap = frame.U8(1);
  if (dsap == 0xAA && ssap == 0xAA) return {gSnapChild, "Sub-Network Access Protocol(SNAP)"};
  if (dsap == 0xE0 && ssap == 0xE0) return {gIpxChild, "IPX"};
  // A BPDU also needs the two bytes after the LLC header to be present and zero. So 42 42 03 00 00
  // goes to BPDU, while 42 42 03 00 01 gets no child.
  if (dsap == 0x42 && ssap == 0x42 && frame.Has(kHeaderLength + 2) && frame.U16(kHeaderLength) == 0) {
    return {gBpduChild, "BPDU"};
  }
  // Any other pair gives no child and an empty name, so the SAP lines show no suffix.
  return {nullptr, ""};
}

// Frames shorter than the 3-byte header are rejected. The three bytes are copied, and the upper
// protocol is chosen from the same frame.
int AnalyzeLlc(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* llc = NewContext<LlcContext>();
  if (llc == nullptr) return PS_INSUFFICIENT_MEMORY;
  llc->dsap = frame.U8(0);
  llc->ssap = frame.U8(1);
  llc->control = frame.U8(2);
  UpperProtocol upper = SelectUpperProtocol(frame);
  llc->upperName = upper.name;
  // The child is whatever handle the SAP pair chose, which may be null.
  return AcceptLayer(gLlc, llc, input, kHeaderLength, upper.handle);
}

void SummarizeLlc(const LlcContext& llc, SummaryTexts& texts) {
  // The control byte is printed with three hex digits, for example 0x003.
  texts.Summary("LLC: DSAP = 0x%02X, SSAP=0x%02X, Command = 0x%03X", llc.dsap, llc.ssap, llc.control);
  texts.Protocol("LLC");
}

void DescribeLlc(const LlcContext& llc, FieldTree& tree) {
  FieldNode* top = tree.Top(tree.Header(), "LLC: DSAP = 0x%02X, SSAP = 0x%02X, Command = 0x%03X", llc.dsap,
                            llc.ssap, llc.control);
  // The comma appears only when the SAP pair named a protocol.
  const char* separator = llc.upperName[0] != '\0' ? ", " : "";
  tree.Add(top, Bytes(0, 1), "DSAP", "DSAP = 0x%02X%s%s", llc.dsap, separator, llc.upperName);
  tree.Add(top, Bytes(1, 1), "SSAP", "SSAP = 0x%02X%s%s", llc.ssap, separator, llc.upperName);
  tree.Add(top, Bytes(2, 1), "Command", "Command = 0x%02X", llc.control);
  // The payload line is added only when the tree reports the payload undecoded.
  if (tree.PayloadUndecoded()) {
    DWORD payload = llc.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "LLC Data", "LLC Data: Length = %u(0x%X);", payload, payload);
  }
}

int AnswerLlc(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gLlc, SummarizeLlc);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gLlc, DescribeLlc);
    case PA_QUERY_CHILD_PROTOCOLS: return gLlc.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterLlc() {
  return Register(gLlc, {BindLlc, AnalyzeEntry<AnalyzeLlc>, FreeContextEntry<LlcContext>, QueryEntry<AnswerLlc>});
}

}  // namespace zv::ethdecode

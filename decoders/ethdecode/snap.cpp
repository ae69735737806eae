// SNAP (IEEE Std 802; RFC 1042 for organization code 0 carrying an Ethernet type): "SNAP",
// the Sub-Network Access Protocol header after LLC AA-AA.
#include "decoders/ethdecode/ethdecode.h"

namespace zv::ethdecode {

using namespace zv::decoder;

// The SNAP protocol object, whose child list BindSnap fills.
Protocol gSnap{"SNAP", "Sub-Network Access Protocol(SNAP)", "SNAP"};

namespace {

// Three organization bytes, then a 2-byte type.
constexpr DWORD kHeaderLength = 5;

struct SnapContext {
  LayerContext layer;
  BYTE organization[3];
  WORD type;  // host order
};

// Looked up only on the first bind; later binds reuse the handle.
PROTOCOL_HANDLE gIpChild = nullptr;

int BindSnap() {
  if (gIpChild == nullptr) gIpChild = FindProtocol("IP");
  gSnap.children.Append(gIpChild);
  return 0;
}

// Organization code 00-00-00 marks the type as an Ethernet type.
bool IsEncapsulatedEthernet(const SnapContext& snap) {
  return snap.organization[0] == 0 && snap.organization[1] == 0 && snap.organization[2] == 0;
}

int AnalyzeSnap(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  // Frames shorter than the 5-byte header are rejected.
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* snap = NewContext<SnapContext>();
  if (snap == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, snap->organization);
  snap->type = frame.U16(3);
  // With organization 00-00-00, the type goes through the shared Ethernet dispatch; any other code
  // gives no child.
  PROTOCOL_HANDLE child = IsEncapsulatedEthernet(*snap) ? gEthertypeChildren.Protocol(snap->type) : nullptr;
  return AcceptLayer(gSnap, snap, input, kHeaderLength, child);
}

void SummarizeSnap(const SnapContext& snap, SummaryTexts& texts) {
  // The type's name is looked up even when the organization code is not zero.
  texts.Summary("SNAP: etype = 0x%04X(%s)", snap.type, EthertypeName(snap.type));
  texts.Protocol("SNAP");
}

void DescribeSnap(const SnapContext& snap, FieldTree& tree) {
  FieldNode* top = tree.Top(tree.Header(), "SNAP: etype = 0x%04X(%s)", snap.type, EthertypeName(snap.type));
  tree.Add(top, Bytes(0, 3), "Organization code", "Organization code = %02X %02X %02X", snap.organization[0],
           snap.organization[1], snap.organization[2]);
  // The type field is labelled ETYPE with its name only for organization 00-00-00. Otherwise it is
  // labelled TYPE and Unknown.
  if (IsEncapsulatedEthernet(snap)) {
    tree.Add(top, Bytes(3, 2), "ETYPE", "ETYPE = 0x%02X(%s)", snap.type, EthertypeName(snap.type));
  } else {
    tree.Add(top, Bytes(3, 2), "TYPE", "TYPE = 0x%02X(Unknown)", snap.type);
  }
  // The payload line is added only when the tree reports the payload undecoded.
  if (tree.PayloadUndecoded()) {
    DWORD payload = snap.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "SNAP Data", "SNAP Data: Length = %u(0x%X)", payload, payload);
  }
}

int AnswerSnap(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gSnap, SummarizeSnap);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gSnap, DescribeSnap);
    case PA_QUERY_CHILD_PROTOCOLS: return gSnap.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterSnap() {
  // Registers gSnap with its bind, analyze, free-context and query entries.
  return Register(gSnap, {BindSnap, AnalyzeEntry<AnalyzeSnap>, FreeContextEntry<SnapContext>, QueryEntry<AnswerSnap>});
}

}  // namespace zv::ethdecode

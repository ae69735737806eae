// "PPPoE SS": the session stage. The PPPoE header and the PPP protocol number choose the
// child: IP, IPCP, LCP or PAP. A control message that no child took is decoded here with
// the control protocol's own texts.
#include "decoders/pppoedecode/control_message.h"
#include "decoders/pppoedecode/ppp_names.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

Protocol gSessionStage{"PPPoE SS", "PPP Over Enternet(PPPoE) Session Stage(SS)", "PPPoE Session Stage"};

namespace {

constexpr DWORD kHeaderLength = 8;  // the PPPoE header and the PPP protocol number
constexpr DWORD kPppProtocol = 6;
constexpr WORD kIpProtocol = 0x0021;
constexpr WORD kLinkQualityReport = 0xC025;
constexpr WORD kChap = 0xC223;

struct SessionContext {
  LayerContext layer;
  BYTE header[kPppoeHeaderLength];
  WORD pppProtocol;
  FrameView payload;  // the bytes after the PPP protocol number, within the analysed frame
};

PROTOCOL_HANDLE gIpChild = nullptr;

int BindSessionStage() {
  gIpChild = FindProtocol("IP");
  for (PROTOCOL_HANDLE child : {gLcp.handle, gPap.handle, gIpcp.handle, gIpChild}) {
    gSessionStage.children.Append(child);
  }
  return 0;
}

PROTOCOL_HANDLE ChildFor(WORD pppProtocol) {
  if (pppProtocol == kIpProtocol) return gIpChild;
  const ControlProtocol* control = ControlProtocolFor(pppProtocol);
  return control == nullptr ? nullptr : control->protocol.handle;
}

int AnalyzeSessionStage(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* session = NewContext<SessionContext>();
  if (session == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, session->header);
  session->pppProtocol = frame.U16(kPppProtocol);
  session->payload = frame.From(kHeaderLength);
  return AcceptLayer(gSessionStage, session, input, kHeaderLength, ChildFor(session->pppProtocol));
}

// A control message this layer carried without handing it on.
const ControlProtocol* UnhandedControlMessage(const SessionContext& session) {
  return session.layer.HasChild() ? nullptr : ControlProtocolFor(session.pppProtocol);
}

void SummarizeSessionStage(const SessionContext& session, SummaryTexts& texts) {
  if (const ControlProtocol* control = UnhandedControlMessage(session)) {
    SummarizeControlMessage(*control, ControlMessage{session.payload}, SummaryVoice::SessionStage, texts);
    return;
  }
  texts.Summary("PPPoE Session Stage: Protocol = 0x%04x(%s)", session.pppProtocol,
                PppProtocolName(session.pppProtocol));
  texts.Protocol("PPPoE Session Stage");
}

void DescribeUnhandedMessage(const SessionContext& session, const ControlProtocol& control, FieldTree& tree) {
  LayerContext message{};
  message.headerLength = session.payload.Length();
  message.length = session.payload.Length();
  FieldTree messageTree(control.protocol, message, tree.Start() + kHeaderLength);
  DescribeControlMessage(control, ControlMessage{session.payload}, messageTree);
  tree.Append(messageTree);
}

void DescribeSessionStage(const SessionContext& session, FieldTree& tree) {
  FrameView header(session.header);
  WORD length = header.U16(kPayloadLength);
  WORD protocol = session.pppProtocol;
  const char* protocolName = PppProtocolName(protocol);
  FieldNode* top = tree.Top(Bytes(0, kHeaderLength), "PPPoE Session Stage: Length = %u(0x%04X), Protocol = 0x%04X(%s)",
                            length, length, protocol, protocolName);
  DescribePppoeHeader(header, top, tree);
  tree.Add(top, Bytes(kPppProtocol, 2), "Protocol", "Protocol = 0x%04X(%s)", protocol, protocolName);
  if (const ControlProtocol* control = UnhandedControlMessage(session)) {
    DescribeUnhandedMessage(session, *control, tree);
  } else if (!session.layer.HasChild() && (protocol == kLinkQualityReport || protocol == kChap)) {
    DWORD dataLength = length > 2 ? length - 2u : 0;
    tree.Add(top, Bytes(kHeaderLength, dataLength), "Data", "Data Length = %u(0x%04X)", dataLength, dataLength);
  }
}

int AnswerSessionStage(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gSessionStage, SummarizeSessionStage);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gSessionStage, DescribeSessionStage);
    case PA_QUERY_CHILD_PROTOCOLS: return gSessionStage.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterSessionStage() {
  return Register(gSessionStage, {BindSessionStage, AnalyzeEntry<AnalyzeSessionStage>,
                                  FreeContextEntry<SessionContext>, QueryEntry<AnswerSessionStage>});
}

}  // namespace zv::pppoedecode

// "LCP", "PAP" and "IPCP": each copies nothing but a view of its whole message, takes the
// whole message as its header and has no child. LCP is also reached straight from
// Ethernet (type 0xC021).
#include "decoders/pppoedecode/control_message.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

Protocol gLcp{"LCP", "Link Control Protocol(LCP)", "PPPoE Link Control Protocol"};
Protocol gPap{"PAP", "Password Authentication Protocol(PAP)", "PPPoE Password Authentication Protocol"};
Protocol gIpcp{"IPCP", "Internet Protocol Control Protocol(IPCP)", "PPPoE Internet Protocol Control Protocol"};

namespace {

struct ControlMessageContext {
  LayerContext layer;
  FrameView message;  // the whole message, within the analysed frame
};

// The entry points of one control protocol.
template <const ControlProtocol& kKind>
struct ControlProtocolEntries {
  static int Bind() { return 0; }
  static int Analyze(const LayerInput& input) {
    auto* context = NewContext<ControlMessageContext>();
    if (context == nullptr) return PS_INSUFFICIENT_MEMORY;
    context->message = input.bytes;
    return AcceptLayer(kKind.protocol, context, input, input.bytes.Length(), nullptr);
  }
  static void Summarize(const ControlMessageContext& context, SummaryTexts& texts) {
    SummarizeControlMessage(kKind, ControlMessage{context.message}, SummaryVoice::Own, texts);
  }
  static void Describe(const ControlMessageContext& context, FieldTree& tree) {
    DescribeControlMessage(kKind, ControlMessage{context.message}, tree);
  }
  // Codes 1 and 2; every other code goes the usual way (16, as there is no child).
  static int Answer(const Query& query) {
    switch (query.code) {
      case PA_QUERY_SUMMARY: return AnswerSummary(query, kKind.protocol, Summarize);
      case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, kKind.protocol, Describe);
      default: return ForwardQuery(query);
    }
  }
  static int Register() {
    return decoder::Register(kKind.protocol, {Bind, AnalyzeEntry<Analyze>, FreeContextEntry<ControlMessageContext>,
                                              QueryEntry<Answer>});
  }
};

}  // namespace

int RegisterLcp() { return ControlProtocolEntries<kLcpMessages>::Register(); }
int RegisterPap() { return ControlProtocolEntries<kPapMessages>::Register(); }
int RegisterIpcp() { return ControlProtocolEntries<kIpcpMessages>::Register(); }

}  // namespace zv::pppoedecode

// A root decoder built only for the analysis tests. It registers "ETHERNET" on the
// decoder framework; the first byte of a frame chooses what it does:
//   'D'  every byte is one layer that hands the rest to itself (deep chains)
//   'F'  sets the packet flags to 1 (discard); 'f' sets them to 2
//   'U'  its summary fails with PS_INVALID_PARAMETER (an unknown packet)
//   'M'  reports link, network and transport addresses from the following bytes
//   other: one layer of one byte
// Its summary text tells whether the layer saw the packet being analysed and the flags.
#include "sdk/decoder.h"

using namespace zv::decoder;

namespace {

Protocol gRoot{"ETHERNET", "Analysis test root", "Test"};

struct TestContext {
  LayerContext layer;
  BYTE kind;
  DWORD depth;
  BYTE sawPacket;  // the host named the packet whose bytes this layer was given
};

void ReportAddresses(const FrameView& frame) {
  BYTE source[6];
  BYTE destination[6];
  frame.Copy(1, source);
  frame.Copy(7, destination);
  ReportMacAddresses(gRoot, source, destination, 100);
  DWORD addresses[2];  // network order, as in the frame
  WORD ports[2];
  frame.Copy(13, addresses, sizeof addresses);
  frame.Copy(21, ports, sizeof ports);
  ReportIpAddresses(gRoot, addresses[0], addresses[1], 200);
  ReportPorts(gRoot, ports[0], ports[1], 300);
}

bool HostNamesThisPacket(const FrameView& frame) {
  ZV_CATPURE_DATA_PACKET* packet = nullptr;
  if (Host()->PsGetCurrentPacket(&packet) != PS_SUCCESS || packet == nullptr) return false;
  return packet->Frame + packet->Header.CapturedLength == frame.Data() + frame.Length();
}

int AnalyzeRoot(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(1)) return PS_INVALID_PACKET;
  auto* context = NewContext<TestContext>();
  if (context == nullptr) return PS_INSUFFICIENT_MEMORY;
  context->kind = frame.U8(0);
  context->sawPacket = HostNamesThisPacket(frame) ? 1 : 0;
  if (input.parent == gRoot.handle) context->depth = static_cast<const TestContext*>(input.parentContext)->depth + 1;
  if (context->kind == 'F') Host()->PsSetPacketFlags(1);
  if (context->kind == 'f') Host()->PsSetPacketFlags(2);
  if (context->kind == 'M') ReportAddresses(frame);
  PROTOCOL_HANDLE child = context->kind == 'D' ? gRoot.handle : nullptr;
  return AcceptLayer(gRoot, context, input, 1, child);
}

void SummarizeRoot(const TestContext& context, SummaryTexts& texts) {
  BYTE flags = 0xEE;
  int flagsStatus = Host()->PsGetPacketFlags(&flags);
  texts.Summary("depth %u saw %d", context.depth, context.sawPacket);
  texts.Protocol("flags query %d", flagsStatus);
}

void DescribeRoot(const TestContext& context, FieldTree& tree) { tree.Top(tree.Header(), "depth %u", context.depth); }

int AnswerRoot(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: {
      const auto* context = query.ContextAs<TestContext>();
      if (context != nullptr && context->kind == 'U') return PS_INVALID_PARAMETER;
      return AnswerSummary(query, gRoot, SummarizeRoot);
    }
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gRoot, DescribeRoot);
    case PA_QUERY_CHILD_PROTOCOLS: return gRoot.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  AttachHost(host);
  return Register(gRoot, {nullptr, AnalyzeEntry<AnalyzeRoot>, FreeContextEntry<TestContext>, QueryEntry<AnswerRoot>});
}

// DNS over TCP (RFC 1035 section 4.2.2, RFC 7766 section 8): "DNS-TCP", the two-byte length
// before each message, bound to TCP port 53; the first message of the segment goes to
// "DNS". A message that continues in the next segment is decoded as far as it goes.
#include "decoders/dnsdecode/dnsdecode.h"

namespace zv::dnsdecode {

using namespace zv::decoder;

Protocol gDnsOverTcp{"DNS-TCP", "DNS over TCP(DNS-TCP)", "DNS-TCP"};

namespace {

constexpr WORD kDnsPort = 53;
constexpr DWORD kLengthBytes = 2;

// The list ends with nullptr. It holds only the length key; the message's own keys are answered by
// "DNS".
constexpr FieldKey kLengthKey{"dns.length", ZV_FIELD_UNSIGNED, "Length of the message over TCP", nullptr};
constexpr const FieldKey* kDnsOverTcpKeys[] = {&kLengthKey, nullptr};

struct DnsOverTcpContext {
  LayerContext layer;
  // This can exceed the bytes actually present; DescribeDnsOverTcp compares the two to report a
  // message that continues.
  WORD messageLength;  // as the length field says
};

// Asks TCP to hand port 53 to "DNS-TCP". Without TCP nothing is bound, and the result of the bind
// query is ignored: 0 is returned either way.
int BindDnsOverTcp() {
  PROTOCOL_HANDLE tcp = FindProtocol("TCP");
  if (tcp == nullptr) return 0;
  ZV_BIND_PORT_REQUEST request{kDnsPort, 0, "DNS-TCP"};
  DWORD used = 0;
  tcp->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
  return 0;
}

int AnalyzeDnsOverTcp(const LayerInput& input) {
  const FrameView& segment = input.bytes;
  if (!segment.Has(kLengthBytes)) return PS_INVALID_PACKET;
  auto* context = NewContext<DnsOverTcpContext>();
  if (context == nullptr) return PS_INSUFFICIENT_MEMORY;
  context->messageLength = segment.U16(0);
  LayerInput message = input;
  // The layer is limited to the length field plus the message it announces. For example, 00 1d
  // gives 29, so the layer spans 31 bytes, and the 29 after the field go to "DNS".
  message.bytes = segment.Slice(0, kLengthBytes + context->messageLength);
  return AcceptLayer(gDnsOverTcp, context, message, kLengthBytes, gDns.handle);
}

void SummarizeDnsOverTcp(const DnsOverTcpContext& context, SummaryTexts& texts) {
  texts.Summary("DNS-TCP: Length = %u", static_cast<DWORD>(context.messageLength));
  texts.Protocol("DNS-TCP");
}

void DescribeDnsOverTcp(const DnsOverTcpContext& context, FieldTree& tree) {
  DWORD length = context.messageLength;
  // The top node covers only the two length bytes; the message itself belongs to the "DNS" layer.
  FieldNode* top = tree.Top(Bytes(0, kLengthBytes), "DNS-TCP: Length = %u", length);
  SetKey(tree.Add(top, Bytes(0, kLengthBytes), "Length", "Length = %u", length), kLengthKey, length);
  DWORD present = context.layer.PayloadLength();
  // For example, a length of 300 with 100 bytes present adds a zero-width node at byte 2: "[100 of
  // the message's 300 bytes are in this segment]".
  if (present < length) {
    tree.Add(top, Bytes(kLengthBytes, 0), "Continues", "[%u of the message's %u bytes are in this segment]", present,
             length);
  }
}

// There is no child-protocol case, so that query is forwarded like any other.
int AnswerDnsOverTcp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gDnsOverTcp, SummarizeDnsOverTcp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gDnsOverTcp, DescribeDnsOverTcp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kDnsOverTcpKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterDnsOverTcp() {
  return Register(gDnsOverTcp, {BindDnsOverTcp, AnalyzeEntry<AnalyzeDnsOverTcp>,
                                FreeContextEntry<DnsOverTcpContext>, QueryEntry<AnswerDnsOverTcp>});
}

}  // namespace zv::dnsdecode

// "DNS": the 12-byte header and the four sections of a DNS message. Reached from UDP
// port 53; it has no child protocol and keeps no protocol-level state.
#include <cstring>

#include "decoders/dnsdecode/dns.h"
#include "decoders/dnsdecode/dns_names.h"
#include "decoders/dnsdecode/domain_name.h"

namespace zv::dnsdecode {

using namespace zv::decoder;

Protocol gDns{"DNS", "DOMAIN NAMES System Protocol", "DNS"};

namespace {

constexpr const char* kPacketLine = "DNS %s Packet: ID=%u OP=%s NAME=%s";
// Shown beside every field whose text says "Unsupported".
constexpr const char* kMessageFormatReference = "RFC 1035: Domain Names - Implementation and Specification";

int BindDns() { return 0; }

int AnalyzeDns(const LayerInput& input) {
  const FrameView& message = input.bytes;
  if (!message.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* dns = NewContext<DnsContext>();
  if (dns == nullptr) return PS_INSUFFICIENT_MEMORY;
  message.Copy(0, dns->header);
  dns->payload = message.From(kHeaderLength);
  return AcceptLayer(gDns, dns, input, kHeaderLength, nullptr);
}

struct PacketLine {
  const char* direction;
  WORD id;
  const char* opcode;
  DomainName firstName;
};

PacketLine PacketLineOf(const DnsContext& dns) {
  FrameView header(dns.header);
  return PacketLine{IsResponse(header) ? "Response" : "Query", header.U16(kId), DnsOpcodeName(Opcode(header)),
                    DnsNameText(dns.payload, 0)};
}

void SummarizeDns(const DnsContext& dns, SummaryTexts& texts) {
  PacketLine line = PacketLineOf(dns);
  texts.Summary(kPacketLine, line.direction, line.id, line.opcode, line.firstName.text.c_str());
  texts.Protocol("DNS");
}

void MarkUnsupported(FieldNode* node) {
  for (; node != nullptr; node = node->Next) {
    if (node->FieldText.Data != nullptr && std::strstr(node->FieldText.Data, "Unsupported") != nullptr) {
      SetReference(node, kMessageFormatReference);
    }
    MarkUnsupported(node->FirstChild);
  }
}

void DescribeDns(const DnsContext& dns, FieldTree& tree) {
  PacketLine line = PacketLineOf(dns);
  FieldNode* top = tree.Top(Bytes(0, dns.layer.length), kPacketLine, line.direction, line.id, line.opcode,
                            line.firstName.text.c_str());
  DescribeHeader(FrameView(dns.header), top, tree);
  DescribeSections(dns, top, tree);
  if (tree.Status() == PS_SUCCESS) MarkUnsupported(top);
}

int AnswerDns(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gDns, SummarizeDns);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gDns, DescribeDns);
    case PA_QUERY_CHILD_PROTOCOLS: return gDns.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterDns() {
  return Register(gDns, {BindDns, AnalyzeEntry<AnalyzeDns>, FreeContextEntry<DnsContext>, QueryEntry<AnswerDns>});
}

}  // namespace zv::dnsdecode

// Registers "DNS"; the library stays loaded only when that registration succeeded.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  zv::decoder::AttachHost(host);
  return zv::dnsdecode::RegisterDns();
}

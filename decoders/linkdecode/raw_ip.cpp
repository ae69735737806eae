// Raw IP (the tcpdump.org link-layer header types LINKTYPE_RAW and LINKTYPE_IPV6): "RAWIP",
// frames that begin with an IPv4 (RFC 791) or IPv6 (RFC 8200) header and have no
// link-layer header; the version nibble of the first byte chooses "IP" or "IPv6".
#include "decoders/linkdecode/linkdecode.h"

namespace zv::linkdecode {

using namespace zv::decoder;

namespace {

Protocol gRawIp{"RAWIP", "Raw IP(RAWIP)", "Raw IP"};

constexpr FieldKey kRaw{"raw", ZV_FIELD_PROTOCOL, "Raw IP", nullptr};
constexpr const FieldKey* kRawIpKeys[] = {&kRaw, nullptr};

struct RawIpContext {
  LayerContext layer;
  BYTE version;  // the first byte's high nibble
};

PROTOCOL_HANDLE gIp = nullptr;
PROTOCOL_HANDLE gIpv6 = nullptr;

int BindRawIp() {
  gIp = gRawIp.children.Bind("IP");
  gIpv6 = gRawIp.children.Bind("IPv6");
  return 0;
}

const char* VersionName(BYTE version) {
  if (version == 4) return "IPv4";
  if (version == 6) return "IPv6";
  return "neither IPv4 nor IPv6";
}

// The layer has no header of its own: it only chooses the child.
int AnalyzeRawIp(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(1)) return PS_INVALID_PACKET;
  auto* raw = NewContext<RawIpContext>();
  if (raw == nullptr) return PS_INSUFFICIENT_MEMORY;
  raw->version = frame.U8(0) >> 4;
  PROTOCOL_HANDLE child = raw->version == 4 ? gIp : raw->version == 6 ? gIpv6 : nullptr;
  if (raw->version != 4 && raw->version != 6) {
    MarkMalformed(raw->layer, "the IP version is neither 4 nor 6");
  }
  return AcceptLayer(gRawIp, raw, input, 0, child);
}

void SummarizeRawIp(const RawIpContext& raw, SummaryTexts& texts) {
  texts.Summary("Raw IP: version %u(%s)", raw.version, VersionName(raw.version));
  texts.Protocol("Raw IP");
}

void DescribeRawIp(const RawIpContext& raw, FieldTree& tree) {
  FieldNode* top = tree.Top(Bytes(0, 1), "Raw IP: version %u(%s)", raw.version, VersionName(raw.version));
  SetKey(top, kRaw);
  if (tree.PayloadUndecoded()) {
    DWORD payload = raw.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "Raw IP Data", "Raw IP Data: Length = %u", payload);
  }
}

int AnswerRawIp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gRawIp, SummarizeRawIp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gRawIp, DescribeRawIp);
    case PA_QUERY_CHILD_PROTOCOLS: return gRawIp.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kRawIpKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterRawIp() {
  return Register(gRawIp, {BindRawIp, AnalyzeEntry<AnalyzeRawIp>, FreeContextEntry<RawIpContext>,
                           QueryEntry<AnswerRawIp>});
}

}  // namespace zv::linkdecode

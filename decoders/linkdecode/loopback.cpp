// BSD loopback encapsulation (the tcpdump.org link-layer header types LINKTYPE_NULL and
// LINKTYPE_LOOP): "NULL", a 4-byte address family in the byte order of the machine that
// wrote the capture, and "LOOP", the same in network byte order (OpenBSD). Family 2 is
// IPv4; IPv6 is 24 (NetBSD, OpenBSD, BSD/OS), 28 (FreeBSD, DragonFly BSD) or 30 (Darwin),
// as each system numbers AF_INET6.
#include "decoders/linkdecode/linkdecode.h"

namespace zv::linkdecode {

using namespace zv::decoder;

namespace {

Protocol gNull{"NULL", "BSD Loopback, Host Byte Order(NULL)", "NULL"};
Protocol gLoop{"LOOP", "BSD Loopback, Network Byte Order(LOOP)", "LOOP"};

constexpr DWORD kHeaderLength = 4;

constexpr FieldKey kNullKey{"null", ZV_FIELD_PROTOCOL, "BSD Loopback, either byte order", nullptr};
constexpr FieldKey kFamily{"null.family", ZV_FIELD_UNSIGNED, "Address Family", nullptr};
constexpr const FieldKey* kLoopbackKeys[] = {&kNullKey, &kFamily, nullptr};

enum class ByteOrder : BYTE { Big, Little };

struct LoopbackContext {
  LayerContext layer;
  DWORD family;
  ByteOrder order;  // how the family was stored
};

PROTOCOL_HANDLE gIp = nullptr;
PROTOCOL_HANDLE gIpv6 = nullptr;
PROTOCOL_HANDLE gIpx = nullptr;

template <Protocol& kSelf>
int BindLoopback() {
  gIp = kSelf.children.Bind("IP");
  gIpv6 = kSelf.children.Bind("IPv6");
  gIpx = kSelf.children.Bind("IPX");
  return 0;
}

const char* FamilyName(DWORD family) {
  switch (family) {
    case 2: return "IPv4";
    case 7: return "OSI";
    case 16: return "AppleTalk";
    case 23: return "IPX";
    case 24: return "IPv6, NetBSD, OpenBSD and BSD/OS";
    case 28: return "IPv6, FreeBSD and DragonFly BSD";
    case 30: return "IPv6, Darwin";
    default: return "Unknown";
  }
}

PROTOCOL_HANDLE ChildFor(DWORD family) {
  switch (family) {
    case 2: return gIp;
    case 23: return gIpx;
    case 24:
    case 28:
    case 30: return gIpv6;
    default: return nullptr;
  }
}

const char* OrderName(ByteOrder order) { return order == ByteOrder::Big ? "big-endian" : "little-endian"; }

int AnalyzeLoopback(const Protocol& self, const LayerInput& input, bool hostOrder) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* loopback = NewContext<LoopbackContext>();
  if (loopback == nullptr) return PS_INSUFFICIENT_MEMORY;
  // Families are small numbers: in the writer's host order a value with bits in its
  // upper half was written least significant byte first.
  DWORD family = frame.U32(0);
  loopback->order = ByteOrder::Big;
  if (hostOrder && (family & 0xFFFF0000u) != 0) {
    family = frame.U32LittleEndian(0);
    loopback->order = ByteOrder::Little;
  }
  loopback->family = family;
  return AcceptLayer(self, loopback, input, kHeaderLength, ChildFor(family), ChildCall::EvenWithoutPayload);
}

int AnalyzeNull(const LayerInput& input) { return AnalyzeLoopback(gNull, input, true); }
int AnalyzeLoop(const LayerInput& input) { return AnalyzeLoopback(gLoop, input, false); }

template <Protocol& kSelf>
void SummarizeLoopback(const LoopbackContext& loopback, SummaryTexts& texts) {
  texts.Summary("%s: Family = %u(%s)", kSelf.name, loopback.family, FamilyName(loopback.family));
  texts.Protocol("%s", kSelf.name);
}

template <Protocol& kSelf>
void DescribeLoopback(const LoopbackContext& loopback, FieldTree& tree) {
  FieldNode* top = tree.Top(tree.Header(), "%s: Family = %u(%s)", kSelf.name, loopback.family,
                            FamilyName(loopback.family));
  SetKey(top, kNullKey);
  SetKey(tree.Add(top, Bytes(0, kHeaderLength), "Family", "Family = %u(%s), %s", loopback.family,
                  FamilyName(loopback.family), OrderName(loopback.order)),
         kFamily, loopback.family);
  if (tree.PayloadUndecoded()) {
    DWORD payload = loopback.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "Loopback Data", "Loopback Data: Length = %u", payload);
  }
}

template <Protocol& kSelf>
int AnswerLoopback(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, kSelf, SummarizeLoopback<kSelf>);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, kSelf, DescribeLoopback<kSelf>);
    case PA_QUERY_CHILD_PROTOCOLS: return kSelf.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

// Both byte orders use the same keys; NULL lists them (a key is listed once).
int AnswerNull(const Query& query) {
  if (query.code == PA_QUERY_FIELD_KEYS) return AnswerFieldKeys(query, kLoopbackKeys);
  return AnswerLoopback<gNull>(query);
}

}  // namespace

int RegisterLoopback() {
  int null = Register(gNull, {BindLoopback<gNull>, AnalyzeEntry<AnalyzeNull>, FreeContextEntry<LoopbackContext>,
                              QueryEntry<AnswerNull>});
  int loop = Register(gLoop, {BindLoopback<gLoop>, AnalyzeEntry<AnalyzeLoop>, FreeContextEntry<LoopbackContext>,
                              QueryEntry<AnswerLoopback<gLoop>>});
  return null != PS_SUCCESS ? null : loop;
}

}  // namespace zv::linkdecode

// VLAN tags (IEEE 802.1Q clause 9.6, the customer tag after type 0x8100; IEEE 802.1ad,
// the service tag after type 0x88A8): "VLAN", the tag control information and the type
// or 802.3 length that follows it. The tag's own type (its TPID) is the type field of
// the layer before; stacked tags are one "VLAN" layer each, the inner type handed on as
// the Ethernet decoder would hand it on.
#include "decoders/arpdecode/arpdecode.h"

namespace zv::arpdecode {

using namespace zv::decoder;

Protocol gVlan{"VLAN", "IEEE 802.1Q Virtual LAN(VLAN)", "VLAN"};

namespace {

constexpr DWORD kTagLength = 4;  // tag control information and the inner type/length

struct VlanContext {
  LayerContext layer;
  WORD tagControl;  // priority (3 bits), drop eligible (1), VLAN identifier (12)
  WORD typeLength;  // the inner type, or an 802.3 length
};

EthertypeDispatch gInnerTypes;
PROTOCOL_HANDLE gLlc = nullptr;

// IEEE 802.1Q Table I-2: the traffic types of the eight priorities.
const char* const kPriorityNames[8] = {"Best Effort",  "Background",           "Excellent Effort",
                                       "Critical Applications", "Video", "Voice", "Internetwork Control",
                                       "Network Control"};

BYTE Priority(const VlanContext& vlan) { return static_cast<BYTE>(vlan.tagControl >> 13); }
WORD Identifier(const VlanContext& vlan) { return vlan.tagControl & 0x0FFF; }
bool IsLength(const VlanContext& vlan) { return vlan.typeLength <= kLargest8023Length; }

// Tag types are named here (the Ethernet type table has no row for them), others by the
// Ethernet decoder.
const char* InnerTypeName(WORD type) {
  if (type == 0x8100) return "802.1Q Virtual LAN";
  if (type == 0x88A8) return "802.1ad Service VLAN";
  return gEthertypeNames.Name(type);
}

int BindVlan() {
  gInnerTypes.Bind();
  gLlc = FindProtocol("LLC");
  for (const char* name : {"IP", "ARP", "RARP", "IPv6", "PPPoE SS", "PPPoE DS"}) gVlan.children.Bind(name);
  gVlan.children.Append(gLlc);
  gVlan.children.Append(gVlan.handle);
  return 0;
}

int AnalyzeVlan(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kTagLength)) return PS_INVALID_PACKET;
  auto* vlan = NewContext<VlanContext>();
  if (vlan == nullptr) return PS_INSUFFICIENT_MEMORY;
  vlan->tagControl = frame.U16(0);
  vlan->typeLength = frame.U16(2);
  PROTOCOL_HANDLE child = IsLength(*vlan) ? gLlc : gInnerTypes.Protocol(vlan->typeLength);
  return AcceptLayer(gVlan, vlan, input, kTagLength, child);
}

void SummarizeVlan(const VlanContext& vlan, SummaryTexts& texts) {
  if (IsLength(vlan)) {
    texts.Summary("VLAN: ID = %u, Priority = %u, Length = %u", Identifier(vlan), Priority(vlan), vlan.typeLength);
  } else {
    texts.Summary("VLAN: ID = %u, Priority = %u, Type = 0x%04X(%s)", Identifier(vlan), Priority(vlan),
                  vlan.typeLength, InnerTypeName(vlan.typeLength));
  }
  texts.Protocol("VLAN");
}

constexpr FieldKey kVlan{"vlan", ZV_FIELD_PROTOCOL, "IEEE 802.1Q VLAN Tag", nullptr};
constexpr FieldKey kVlanPriority{"vlan.priority", ZV_FIELD_UNSIGNED, "Priority", nullptr};
constexpr FieldKey kVlanDei{"vlan.dei", ZV_FIELD_UNSIGNED, "Drop Eligible Indicator", nullptr};
constexpr FieldKey kVlanId{"vlan.id", ZV_FIELD_UNSIGNED, "VLAN Identifier", nullptr};
constexpr FieldKey kVlanType{"vlan.etype", ZV_FIELD_UNSIGNED, "Type", nullptr};
constexpr FieldKey kVlanLength{"vlan.len", ZV_FIELD_UNSIGNED, "Length", nullptr};
constexpr const FieldKey* kVlanKeys[] = {&kVlan, &kVlanPriority, &kVlanDei, &kVlanId, &kVlanType, &kVlanLength, nullptr};

void DescribeVlan(const VlanContext& vlan, FieldTree& tree) {
  WORD type = vlan.typeLength;
  FieldNode* top =
      IsLength(vlan)
          ? tree.Top(tree.Header(), "VLAN: ID = %u, Priority = %u, Length = %u", Identifier(vlan), Priority(vlan), type)
          : tree.Top(tree.Header(), "VLAN: ID = %u, Priority = %u, Type = 0x%04X(%s)", Identifier(vlan),
                     Priority(vlan), type, InnerTypeName(type));
  SetKey(top, kVlan);
  BYTE high = static_cast<BYTE>(vlan.tagControl >> 8);
  SetKey(tree.Add(top, Bits(0, 5, 3), "Priority", "Priority = %s : %u(%s)", BitString(high, 5, 7, 8).c_str(),
                  Priority(vlan), kPriorityNames[Priority(vlan)]),
         kVlanPriority, Priority(vlan));
  SetKey(tree.Add(top, Bits(0, 4, 1), "DEI", "DEI = %s : %s", BitString(high, 4, 4, 8).c_str(),
                  (high & 0x10) != 0 ? "Drop Eligible" : "Not Drop Eligible"),
         kVlanDei, (high >> 4) & 1);
  SetKey(tree.Add(top, Bits(0, 0, 12), "ID", "ID = %u(0x%03X)", Identifier(vlan), Identifier(vlan)), kVlanId,
         Identifier(vlan));
  if (IsLength(vlan)) {
    SetKey(tree.Add(top, Bytes(2, 2), "Length", "Length = %u(0x%04X)", type, type), kVlanLength, type);
  } else {
    SetKey(tree.Add(top, Bytes(2, 2), "Type", "Type = 0x%04X(%s)", type, InnerTypeName(type)), kVlanType, type);
  }
  if (tree.PayloadUndecoded()) {
    DWORD payload = vlan.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "VLAN Data", "VLAN Data: Length = %u(0x%X)", payload, payload);
  }
}

int AnswerVlan(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gVlan, SummarizeVlan);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gVlan, DescribeVlan);
    case PA_QUERY_CHILD_PROTOCOLS: return gVlan.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kVlanKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterVlan() {
  return Register(gVlan, {BindVlan, AnalyzeEntry<AnalyzeVlan>, FreeContextEntry<VlanContext>, QueryEntry<AnswerVlan>});
}

}  // namespace zv::arpdecode

// Cisco HDLC (the tcpdump.org link-layer header type LINKTYPE_C_HDLC; the Cisco framing
// of RFC 1547 section 4.3.1): "CHDLC", an address byte (0x0F unicast, 0x8F broadcast), a
// control byte and an Ethernet type, handed on as Ethernet hands it on; type 0x8035 is
// Cisco's SLARP keepalive here, not RARP, and is shown as data.
#include "decoders/pppdecode/pppdecode.h"

namespace zv::pppdecode {

using namespace zv::decoder;

namespace {

Protocol gCiscoHdlc{"CHDLC", "Cisco HDLC(CHDLC)", "CHDLC"};

// The header is an address byte, a control byte and a 2-byte big-endian protocol type.
constexpr DWORD kHeaderLength = 4;
// SLARP is kept out of the Ethernet-type dispatch and named separately, so 0x8035 is never handed
// to the protocol that table maps it to.
constexpr WORD kSlarp = 0x8035;

constexpr FieldKey kChdlc{"chdlc", ZV_FIELD_PROTOCOL, "Cisco HDLC", nullptr};
constexpr FieldKey kAddressKey{"chdlc.address", ZV_FIELD_UNSIGNED, "Address", nullptr};
constexpr FieldKey kControlKey{"chdlc.control", ZV_FIELD_UNSIGNED, "Control", nullptr};
constexpr FieldKey kProtocolKey{"chdlc.protocol", ZV_FIELD_UNSIGNED, "Protocol", nullptr};
constexpr const FieldKey* kKeys[] = {&kChdlc, &kAddressKey, &kControlKey, &kProtocolKey, nullptr};

struct CiscoHdlcContext {
  LayerContext layer;
  BYTE address;
  BYTE control;
  WORD protocol;
};

// These shared tables are filled in BindCiscoHdlc and are read afterwards to choose the child and
// to name the type.
EthertypeDispatch gEthertypeChildren;
EthertypeNames gEthertypeNames;

int BindCiscoHdlc() {
  gEthertypeChildren.Bind();
  gEthertypeNames.Bind();
  // The children are bound by name only so the child-protocols query can list them; the handles it
  // returns are not kept.
  for (const char* name : {"IP", "IPv6", "ARP", "VLAN", "PPPoE DS", "PPPoE SS"}) gCiscoHdlc.children.Bind(name);
  return 0;
}

const char* AddressName(BYTE address) {
  if (address == 0x0F) return "Unicast";
  if (address == 0x8F) return "Broadcast";
  return "Unknown";
}

// SLARP is checked first, so 0x8035 is named as SLARP instead of by the Ethernet-type table.
const char* TypeName(WORD protocol) {
  return protocol == kSlarp ? "Cisco SLARP" : gEthertypeNames.Name(protocol);
}

int AnalyzeCiscoHdlc(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kHeaderLength)) return PS_INVALID_PACKET;
  auto* cisco = NewContext<CiscoHdlcContext>();
  if (cisco == nullptr) return PS_INSUFFICIENT_MEMORY;
  cisco->address = frame.U8(0);
  cisco->control = frame.U8(1);
  cisco->protocol = frame.U16(2);
  // A SLARP frame has no child, so its bytes after the header stay undecoded and appear as CHDLC
  // Data.
  PROTOCOL_HANDLE child = cisco->protocol == kSlarp ? nullptr : gEthertypeChildren.Protocol(cisco->protocol);
  return AcceptLayer(gCiscoHdlc, cisco, input, kHeaderLength, child, ChildCall::EvenWithoutPayload);
}

void SummarizeCiscoHdlc(const CiscoHdlcContext& cisco, SummaryTexts& texts) {
  texts.Summary("CHDLC: %s, Protocol = 0x%04X(%s)", AddressName(cisco.address), cisco.protocol,
                TypeName(cisco.protocol));
  texts.Protocol("CHDLC");
}

void DescribeCiscoHdlc(const CiscoHdlcContext& cisco, FieldTree& tree) {
  FieldNode* top = tree.Top(tree.Header(), "CHDLC: %s, Protocol = 0x%04X(%s)", AddressName(cisco.address),
                            cisco.protocol, TypeName(cisco.protocol));
  SetKey(top, kChdlc);
  SetKey(tree.Add(top, Bytes(0, 1), "Address", "Address = 0x%02X(%s)", cisco.address, AddressName(cisco.address)),
         kAddressKey, cisco.address);
  SetKey(tree.Add(top, Bytes(1, 1), "Control", "Control = 0x%02X", cisco.control), kControlKey, cisco.control);
  SetKey(tree.Add(top, Bytes(2, 2), "Protocol", "Protocol = 0x%04X(%s)", cisco.protocol, TypeName(cisco.protocol)),
         kProtocolKey, cisco.protocol);
  // This shows the bytes that no child decoded, such as SLARP frames, by their length.
  if (tree.PayloadUndecoded()) {
    DWORD payload = cisco.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "CHDLC Data", "CHDLC Data: Length = %u", payload);
  }
}

int AnswerCiscoHdlc(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gCiscoHdlc, SummarizeCiscoHdlc);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gCiscoHdlc, DescribeCiscoHdlc);
    case PA_QUERY_CHILD_PROTOCOLS: return gCiscoHdlc.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kKeys);
    // Queries that CHDLC does not answer itself are forwarded instead of being refused.
    default: return ForwardQuery(query);
  }
}

}  // namespace

// CHDLC's registration status is returned unchanged.
int RegisterCiscoHdlc() {
  return Register(gCiscoHdlc, {BindCiscoHdlc, AnalyzeEntry<AnalyzeCiscoHdlc>, FreeContextEntry<CiscoHdlcContext>,
                               QueryEntry<AnswerCiscoHdlc>});
}

}  // namespace zv::pppdecode

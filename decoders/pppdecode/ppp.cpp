// PPP (RFC 1661 section 2; the HDLC-like framing of RFC 1662 section 3; the tcpdump.org
// link-layer header types LINKTYPE_PPP and LINKTYPE_PPP_HDLC): "PPP", a frame that may
// begin with the address and control bytes 0xFF 0x03, then the protocol field, one byte
// when compressed (an odd first byte, RFC 1661 section 6.5) or two; "PPP-HDLC", the same
// in HDLC-like framing, or Cisco PPP (RFC 1547 section 4.3.1) when the first byte is a
// Cisco HDLC address (0x0F or 0x8F), whose header the "CHDLC" layer then decodes.
#include "decoders/pppdecode/pppdecode.h"

namespace zv::pppdecode {

using namespace zv::decoder;

namespace {

Protocol gPpp{"PPP", "Point-to-Point Protocol(PPP)", "PPP"};
Protocol gPppHdlc{"PPP-HDLC", "PPP in HDLC-like Framing(PPP-HDLC)", "PPP-HDLC"};

constexpr BYTE kAllStations = 0xFF;
constexpr BYTE kUnnumberedInformation = 0x03;
constexpr BYTE kCiscoUnicast = 0x0F;
constexpr BYTE kCiscoBroadcast = 0x8F;

constexpr FieldKey kAddressKey{"ppp.address", ZV_FIELD_UNSIGNED, "Address", nullptr};
constexpr FieldKey kControlKey{"ppp.control", ZV_FIELD_UNSIGNED, "Control", nullptr};
constexpr FieldKey kOwnProtocolKey{"ppp.protocol", ZV_FIELD_UNSIGNED, "Protocol", nullptr};
// The PPPoE session stage lists "ppp.protocol" when its library is loaded; these layers
// then put that key on their protocol field, else their own, which they list.
constexpr const FieldKey* kKeysSharingProtocol[] = {&kAddressKey, &kControlKey, nullptr};
constexpr const FieldKey* kKeysWithProtocol[] = {&kAddressKey, &kControlKey, &kOwnProtocolKey, nullptr};
const FieldKey* gProtocolKey = &kOwnProtocolKey;

struct PppContext {
  LayerContext layer;
  BYTE framed;          // 1 when the address and control bytes are present
  BYTE ciscoFraming;    // PPP-HDLC only: a Cisco HDLC header follows, decoded by "CHDLC"
  BYTE protocolLength;  // 1 (compressed) or 2
  BYTE control;
  WORD protocol;
};

PppProtocolDispatch gChildren;
PROTOCOL_HANDLE gCiscoHdlc = nullptr;

template <Protocol& kSelf>
int BindPpp() {
  const FieldKey* shared = FindListedKey("PPPoE SS", "ppp.protocol");
  gProtocolKey = shared != nullptr ? shared : &kOwnProtocolKey;
  gChildren.Bind(kSelf.children);
  if (&kSelf == &gPppHdlc) gCiscoHdlc = kSelf.children.Bind("CHDLC");
  return 0;
}

// The header: address and control when the frame begins with the address 0xFF (0xFF is
// never a protocol field's first byte: 0x00FF is reserved), then the protocol field.
// False when the bytes end before the protocol field does.
bool ReadHeader(const FrameView& frame, PppContext& ppp, DWORD& headerLength) {
  DWORD at = 0;
  if (frame.U8(0) == kAllStations) {
    if (!frame.Has(2)) return false;
    ppp.framed = 1;
    ppp.control = frame.U8(1);
    at = 2;
  }
  if (!frame.Has(at + 1)) return false;
  bool compressed = (frame.U8(at) & 1) != 0;
  ppp.protocolLength = compressed ? 1 : 2;
  if (!frame.Has(at + ppp.protocolLength)) return false;
  ppp.protocol = compressed ? frame.U8(at) : frame.U16(at);
  headerLength = at + ppp.protocolLength;
  return true;
}

int AnalyzePppLayer(Protocol& self, const LayerInput& input, bool ciscoAllowed) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(1)) return PS_INVALID_PACKET;
  auto* ppp = NewContext<PppContext>();
  if (ppp == nullptr) return PS_INSUFFICIENT_MEMORY;
  BYTE first = frame.U8(0);
  if (ciscoAllowed && (first == kCiscoUnicast || first == kCiscoBroadcast)) {
    ppp->ciscoFraming = 1;
    return AcceptLayer(self, ppp, input, 0, gCiscoHdlc);
  }
  DWORD headerLength = 0;
  if (!ReadHeader(frame, *ppp, headerLength)) {
    DeleteContext(ppp);
    return PS_INVALID_PACKET;
  }
  PROTOCOL_HANDLE child = gChildren.Protocol(ppp->protocol);
  // The control protocols take any bytes as a message; one without its header is marked here.
  if (IsControlProtocol(ppp->protocol) && !frame.Has(headerLength + 4)) {
    MarkMalformed(ppp->layer, "the control message is shorter than its 4-byte header");
    child = nullptr;
  }
  return AcceptLayer(self, ppp, input, headerLength, child, ChildCall::EvenWithoutPayload);
}

int AnalyzePpp(const LayerInput& input) { return AnalyzePppLayer(gPpp, input, false); }
int AnalyzePppHdlc(const LayerInput& input) { return AnalyzePppLayer(gPppHdlc, input, true); }

template <Protocol& kSelf>
void SummarizePpp(const PppContext& ppp, SummaryTexts& texts) {
  if (ppp.ciscoFraming) {
    texts.Summary("%s: Cisco HDLC framing", kSelf.fieldProtocol);
  } else {
    texts.Summary("%s: Protocol = 0x%04X(%s)", kSelf.fieldProtocol, ppp.protocol, ProtocolName(ppp.protocol));
  }
  texts.Protocol("%s", kSelf.fieldProtocol);
}

template <Protocol& kSelf>
void DescribePpp(const PppContext& ppp, FieldTree& tree) {
  if (ppp.ciscoFraming) {
    tree.Top(Bytes(0, 1), "%s: Cisco HDLC framing", kSelf.fieldProtocol);
    return;
  }
  FieldNode* top = tree.Top(tree.Header(), "%s: Protocol = 0x%04X(%s)", kSelf.fieldProtocol, ppp.protocol,
                            ProtocolName(ppp.protocol));
  DWORD at = 0;
  if (ppp.framed) {
    SetKey(tree.Add(top, Bytes(0, 1), "Address", "Address = 0x%02X(All stations)", kAllStations), kAddressKey,
           kAllStations);
    const char* control = ppp.control == kUnnumberedInformation ? "(Unnumbered Information)" : "";
    SetKey(tree.Add(top, Bytes(1, 1), "Control", "Control = 0x%02X%s", ppp.control, control), kControlKey,
           ppp.control);
    at = 2;
  }
  SetKey(tree.Add(top, Bytes(at, ppp.protocolLength), "Protocol", "Protocol = 0x%04X(%s)%s", ppp.protocol,
                  ProtocolName(ppp.protocol), ppp.protocolLength == 1 ? ", compressed" : ""),
         *gProtocolKey, ppp.protocol);
  if (tree.PayloadUndecoded()) {
    DWORD payload = ppp.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "PPP Data", "PPP Data: Length = %u", payload);
  }
}

template <Protocol& kSelf>
int AnswerPpp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, kSelf, SummarizePpp<kSelf>);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, kSelf, DescribePpp<kSelf>);
    case PA_QUERY_CHILD_PROTOCOLS: return kSelf.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

// Both framings use the same keys; "PPP" lists them (a key is listed once).
int AnswerPppWithKeys(const Query& query) {
  if (query.code != PA_QUERY_FIELD_KEYS) return AnswerPpp<gPpp>(query);
  return AnswerFieldKeys(query, gProtocolKey == &kOwnProtocolKey ? kKeysWithProtocol : kKeysSharingProtocol);
}

}  // namespace

int RegisterPpp() {
  int ppp = Register(gPpp, {BindPpp<gPpp>, AnalyzeEntry<AnalyzePpp>, FreeContextEntry<PppContext>,
                            QueryEntry<AnswerPppWithKeys>});
  int hdlc = Register(gPppHdlc, {BindPpp<gPppHdlc>, AnalyzeEntry<AnalyzePppHdlc>, FreeContextEntry<PppContext>,
                                 QueryEntry<AnswerPpp<gPppHdlc>>});
  return ppp != PS_SUCCESS ? ppp : hdlc;
}

}  // namespace zv::pppdecode

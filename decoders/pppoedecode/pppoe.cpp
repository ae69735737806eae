// PPPoE (RFC 2516): both stages of PPP over Ethernet, which begin with the same 6-byte
// header (RFC 2516 section 4).
//
// "PPPoE DS", the discovery stage (RFC 2516 section 5): the header, then the tags of its
// payload (RFC 2516 appendix A), each starting where the previous ended; the walk ends at
// the payload's end (its Length field, never beyond the bytes given) or at a tag that runs
// past it.
//
// "PPPoE SS", the session stage (RFC 2516 section 6): the header and the PPP protocol
// number (RFC 1661 section 2) choose the child: IP, IPCP, LCP or PAP. A control message
// that no child took is decoded here with the control protocol's own texts.
#include "decoders/pppoedecode/ppp_control.h"
#include "decoders/pppoedecode/ppp_names.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

namespace {

Protocol gDiscoveryStage{"PPPoE DS", "PPP Over Enternet(PPPoE) Discovery Stage(DS)", "PPPoE Discovery Stage"};
Protocol gSessionStage{"PPPoE SS", "PPP Over Enternet(PPPoE) Session Stage(SS)", "PPPoE Session Stage"};

constexpr DWORD kPppoeHeaderLength = 6;
enum PppoeHeaderField : DWORD {
  kVersionAndType = 0,
  kCode = 1,
  kSessionId = 2,
  kPayloadLength = 4,
};

// Both stages answer to "pppoe"; the header fields are the same keys in both.
constexpr FieldKey kPppoe{"pppoe", ZV_FIELD_PROTOCOL, "PPP over Ethernet, either stage", nullptr};
constexpr FieldKey kDiscovery{"pppoed", ZV_FIELD_PROTOCOL, "PPP over Ethernet Discovery Stage", &kPppoe};
constexpr FieldKey kSession{"pppoes", ZV_FIELD_PROTOCOL, "PPP over Ethernet Session Stage", &kPppoe};
constexpr FieldKey kVersion{"pppoe.version", ZV_FIELD_UNSIGNED, "Version", nullptr};
constexpr FieldKey kType{"pppoe.type", ZV_FIELD_UNSIGNED, "Type", nullptr};
constexpr FieldKey kCodeKey{"pppoe.code", ZV_FIELD_UNSIGNED, "Code", nullptr};
constexpr FieldKey kSessionIdKey{"pppoe.session_id", ZV_FIELD_UNSIGNED, "Session Id", nullptr};
constexpr FieldKey kLength{"pppoe.payload_length", ZV_FIELD_UNSIGNED, "Payload Length", nullptr};
constexpr FieldKey kPppProtocolKey{"ppp.protocol", ZV_FIELD_UNSIGNED, "PPP Protocol of a session frame", nullptr};
constexpr const FieldKey* kDiscoveryKeys[] = {&kPppoe,     &kDiscovery, &kVersion, &kType,
                                              &kCodeKey,   &kSessionIdKey, &kLength, nullptr};
constexpr const FieldKey* kSessionKeys[] = {&kSession, &kPppProtocolKey, nullptr};

// Version, Type, Code, Session Id and Length under a stage's top node.
void DescribePppoeHeader(const FrameView& header, FieldNode* top, FieldTree& tree) {
  BYTE versionAndType = header.U8(kVersionAndType);
  SetKey(tree.Add(top, Bits(kVersionAndType, 4, 4), "Version", "Version = 0x%02X", versionAndType >> 4), kVersion,
         versionAndType >> 4);
  SetKey(tree.Add(top, Bits(kVersionAndType, 0, 4), "Type", "Type = 0x%02X", versionAndType & 0x0F), kType,
         versionAndType & 0x0F);
  SetKey(tree.Add(top, Bytes(kCode, 1), "Code", "Code = 0x%02X", header.U8(kCode)), kCodeKey, header.U8(kCode));
  SetKey(tree.Add(top, Bytes(kSessionId, 2), "Session Id", "Session Id = 0x%04X", header.U16(kSessionId)),
         kSessionIdKey, header.U16(kSessionId));
  WORD length = header.U16(kPayloadLength);
  SetKey(tree.Add(top, Bytes(kPayloadLength, 2), "Length", "Length = %u(0x%04X)", length, length), kLength, length);
}

// The discovery stage.

constexpr DWORD kTagHeaderLength = 4;
constexpr WORD kEndOfList = 0x0000;
constexpr const char* kEnterpriseNumbersReference = "IANA: Private Enterprise Numbers";

struct DiscoveryContext {
  LayerContext layer;
  BYTE header[kPppoeHeaderLength];
  FrameView tags;  // the payload its Length field claims, within the analysed frame
};

int BindDiscoveryStage() { return 0; }

// The header's Length field is reported as this layer's header length: nothing follows
// the discovery stage, so no other layer's position depends on it.
int AnalyzeDiscoveryStage(const LayerInput& input) {
  const FrameView& frame = input.bytes;
  if (!frame.Has(kPppoeHeaderLength)) return PS_INVALID_PACKET;
  auto* discovery = NewContext<DiscoveryContext>();
  if (discovery == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, discovery->header);
  WORD length = frame.U16(kPayloadLength);
  discovery->tags = frame.Slice(kPppoeHeaderLength, length);
  return AcceptLayer(gDiscoveryStage, discovery, input, length, nullptr);
}

const char* PacketName(const FrameView& header) {
  return PppoeDiscoveryName(header.U8(kCode), header.U16(kSessionId));
}

void SummarizeDiscoveryStage(const DiscoveryContext& discovery, SummaryTexts& texts) {
  texts.Summary("PPPoE Discovery Stage: %s ", PacketName(FrameView(discovery.header)));
  texts.Protocol("PPPoE Discovery Stage");
}

enum class TagValue { Text, Named, VendorId };

struct TagKind {
  WORD type;
  const char* name;  // "Service-Name"
  TagValue value;
};

const TagKind kTagKinds[] = {
    {0x0101, "Service-Name", TagValue::Text},       {0x0102, "AC-Name", TagValue::Text},
    {0x0103, "Host-Uniq", TagValue::Named},         {0x0104, "AC-Cookie", TagValue::Named},
    {0x0105, "Vendor-Specific", TagValue::VendorId}, {0x0110, "Relay-Session-Id", TagValue::Named},
    {0x0201, "Service-Name-Error", TagValue::Text}, {0x0202, "AC-System-Error", TagValue::Text},
    {0x0203, "Generic-Error", TagValue::Text},
};

const TagKind* FindTagKind(WORD type) {
  for (const TagKind& kind : kTagKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// The value node of a known tag; `at` is the value's offset in the layer.
void DescribeTagValue(const TagKind& kind, const FrameView& value, DWORD at, FieldNode* tag, FieldTree& tree) {
  FixedText<32> name;
  FormatText(name.text, sizeof name.text, "Tag %s", kind.name);
  const FieldExtent extent = Bytes(at, value.Length());
  switch (kind.value) {
    case TagValue::Text: {
      FixedText<ZV_FIELD_TEXT_SIZE> text;
      CopyFrameText(text.text, sizeof text.text, value.BeforeZero());
      tree.Add(tag, extent, name.c_str(), "%s = \"%s\"", name.c_str(), text.c_str());
      break;
    }
    case TagValue::Named: tree.Add(tag, extent, name.c_str(), "%s", name.c_str()); break;
    case TagValue::VendorId: {
      FieldNode* node = value.Has(4) ? tree.Add(tag, extent, name.c_str(), "%s = %u(0x%08X)", name.c_str(),
                                                value.U32(0), value.U32(0))
                                     : tree.Add(tag, extent, name.c_str(), "%s", name.c_str());
      SetReference(node, kEnterpriseNumbersReference);
      break;
    }
  }
}

void DescribeTag(const FrameView& tags, DWORD at, FieldNode* top, FieldTree& tree) {
  WORD type = tags.U16(at);
  WORD length = tags.U16(at + 2);
  const TagKind* kind = FindTagKind(type);
  FixedText<48> typeText;
  FormatText(typeText.text, sizeof typeText.text, "Tag type = %s", kind != nullptr ? kind->name : "Unknown");
  const DWORD start = kPppoeHeaderLength + at;
  FieldNode* tag = tree.Add(top, Bytes(start, kTagHeaderLength + length), "Tag", "%s", typeText.c_str());
  tree.Add(tag, Bytes(start, 2), "Tag", "%s", typeText.c_str());
  tree.Add(tag, Bytes(start + 2, 2), "Tag", "Tag length = %u(0x%04X)", length, length);
  if (length == 0 || type == kEndOfList) return;
  FrameView value = tags.Slice(at + kTagHeaderLength, length);
  if (kind != nullptr) {
    DescribeTagValue(*kind, value, start + kTagHeaderLength, tag, tree);
  } else {
    tree.Add(tag, Bytes(start + kTagHeaderLength, length), "Tag", "Tag Data");
  }
}

void DescribeDiscoveryStage(const DiscoveryContext& discovery, FieldTree& tree) {
  FrameView header(discovery.header);
  WORD length = header.U16(kPayloadLength);
  FieldNode* top = tree.Top(Bytes(0, kPppoeHeaderLength + length), "PPPoE Discover Stage: Length = %u(0x%04X), %s",
                            length, length, PacketName(header));
  SetKey(top, kDiscovery);
  DescribePppoeHeader(header, top, tree);
  tree.UseFieldProtocol("PPPoE Discovery stage");
  const FrameView& tags = discovery.tags;
  for (DWORD at = 0; tags.Has(at + kTagHeaderLength);) {
    DWORD next = at + kTagHeaderLength + tags.U16(at + 2);
    if (!tags.Has(next)) break;
    DescribeTag(tags, at, top, tree);
    at = next;
  }
}

int AnswerDiscoveryStage(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gDiscoveryStage, SummarizeDiscoveryStage);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gDiscoveryStage, DescribeDiscoveryStage);
    case PA_QUERY_CHILD_PROTOCOLS: return gDiscoveryStage.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kDiscoveryKeys);
    default: return ForwardQuery(query);
  }
}

// The session stage.

constexpr DWORD kSessionHeaderLength = 8;  // the PPPoE header and the PPP protocol number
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
  if (!frame.Has(kSessionHeaderLength)) return PS_INVALID_PACKET;
  auto* session = NewContext<SessionContext>();
  if (session == nullptr) return PS_INSUFFICIENT_MEMORY;
  frame.Copy(0, session->header);
  session->pppProtocol = frame.U16(kPppProtocol);
  session->payload = frame.From(kSessionHeaderLength);
  return AcceptLayer(gSessionStage, session, input, kSessionHeaderLength, ChildFor(session->pppProtocol));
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
  FieldTree messageTree(control.protocol, message, tree.Start() + kSessionHeaderLength, tree.Flags());
  DescribeControlMessage(control, ControlMessage{session.payload}, messageTree);
  tree.Append(messageTree);
}

void DescribeSessionStage(const SessionContext& session, FieldTree& tree) {
  FrameView header(session.header);
  WORD length = header.U16(kPayloadLength);
  WORD protocol = session.pppProtocol;
  const char* protocolName = PppProtocolName(protocol);
  FieldNode* top = tree.Top(Bytes(0, kSessionHeaderLength),
                            "PPPoE Session Stage: Length = %u(0x%04X), Protocol = 0x%04X(%s)", length, length,
                            protocol, protocolName);
  SetKey(top, kSession);
  DescribePppoeHeader(header, top, tree);
  SetKey(tree.Add(top, Bytes(kPppProtocol, 2), "Protocol", "Protocol = 0x%04X(%s)", protocol, protocolName),
         kPppProtocolKey, protocol);
  if (const ControlProtocol* control = UnhandedControlMessage(session)) {
    DescribeUnhandedMessage(session, *control, tree);
  } else if (!session.layer.HasChild() && (protocol == kLinkQualityReport || protocol == kChap)) {
    DWORD dataLength = length > 2 ? length - 2u : 0;
    tree.Add(top, Bytes(kSessionHeaderLength, dataLength), "Data", "Data Length = %u(0x%04X)", dataLength,
             dataLength);
  }
}

int AnswerSessionStage(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gSessionStage, SummarizeSessionStage);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gSessionStage, DescribeSessionStage);
    case PA_QUERY_CHILD_PROTOCOLS: return gSessionStage.children.Answer(query);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kSessionKeys);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterDiscoveryStage() {
  return Register(gDiscoveryStage, {BindDiscoveryStage, AnalyzeEntry<AnalyzeDiscoveryStage>,
                                    FreeContextEntry<DiscoveryContext>, QueryEntry<AnswerDiscoveryStage>});
}

int RegisterSessionStage() {
  return Register(gSessionStage, {BindSessionStage, AnalyzeEntry<AnalyzeSessionStage>,
                                  FreeContextEntry<SessionContext>, QueryEntry<AnswerSessionStage>});
}

}  // namespace zv::pppoedecode

// "PPPoE DS": the discovery stage. The PPPoE header, then the tags of its payload, each
// starting where the previous ended; the walk ends at the payload's end (its Length field,
// never beyond the bytes given) or at a tag that runs past it.
#include "decoders/pppoedecode/ppp_names.h"
#include "decoders/pppoedecode/pppoedecode.h"

namespace zv::pppoedecode {

using namespace zv::decoder;

// Registered with its entry points by RegisterDiscoveryStage; analysis passes no child, yet
// child-protocol queries are still answered from this object's children list.
Protocol gDiscoveryStage{"PPPoE DS", "PPP Over Enternet(PPPoE) Discovery Stage(DS)", "PPPoE Discovery Stage"};

namespace {

// Each tag starts with a 2-byte type and a 2-byte length; the value follows, so a tag spans 4 plus
// its length bytes.
constexpr DWORD kTagHeaderLength = 4;
// A tag of this type gets no value node even when its length field is nonzero.
constexpr WORD kEndOfList = 0x0000;
constexpr const char* kEnterpriseNumbersReference = "IANA: Private Enterprise Numbers";

// The header is copied into the context so the summary and field tree can read it from the context
// alone; tags stays a view into the frame.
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
  // The tags view starts right after the header and spans the Length field's count, e.g. Length 12
  // gives a 12-byte payload for the tag walk.
  discovery->tags = frame.Slice(kPppoeHeaderLength, length);
  return AcceptLayer(gDiscoveryStage, discovery, input, length, nullptr);
}

// The name depends on both the code byte and the session id, so the header must hold both fields.
const char* PacketName(const FrameView& header) {
  return PppoeDiscoveryName(header.U8(kCode), header.U16(kSessionId));
}

void SummarizeDiscoveryStage(const DiscoveryContext& discovery, SummaryTexts& texts) {
  // Reads only the copied header, never the tags.
  texts.Summary("PPPoE Discovery Stage: %s ", PacketName(FrameView(discovery.header)));
  texts.Protocol("PPPoE Discovery Stage");
}

// How a known tag's value is shown: Text as a string cut at its first zero byte, Named by name
// only, VendorId as its first 4 bytes read as a number.
enum class TagValue { Text, Named, VendorId };

struct TagKind {
  WORD type;
  const char* name;  // "Service-Name"
  TagValue value;
};

// Types missing from this table are shown as "Unknown", and their value as plain tag data.
const TagKind kTagKinds[] = {
    {0x0101, "Service-Name", TagValue::Text},       {0x0102, "AC-Name", TagValue::Text},
    {0x0103, "Host-Uniq", TagValue::Named},         {0x0104, "AC-Cookie", TagValue::Named},
    {0x0105, "Vendor-Specific", TagValue::VendorId}, {0x0110, "Relay-Session-Id", TagValue::Named},
    {0x0201, "Service-Name-Error", TagValue::Text}, {0x0202, "AC-System-Error", TagValue::Text},
    {0x0203, "Generic-Error", TagValue::Text},
};

// Linear search; null for any type not in the table.
const TagKind* FindTagKind(WORD type) {
  for (const TagKind& kind : kTagKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

// The value node of a known tag; `at` is the value's offset in the layer.
void DescribeTagValue(const TagKind& kind, const FrameView& value, DWORD at, FieldNode* tag, FieldTree& tree) {
  // The longest name, "Service-Name-Error", gives "Tag Service-Name-Error", 22 characters, which
  // fits in 32.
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
      // With fewer than 4 value bytes there is no number to read, so only the name is shown; the
      // reference is attached in both cases.
      FieldNode* node = value.Has(4) ? tree.Add(tag, extent, name.c_str(), "%s = %u(0x%08X)", name.c_str(),
                                                value.U32(0), value.U32(0))
                                     : tree.Add(tag, extent, name.c_str(), "%s", name.c_str());
      SetReference(node, kEnterpriseNumbersReference);
      break;
    }
  }
}

// The caller guarantees the tag header and its whole value lie inside tags; start turns the offset
// within tags into an offset within the layer.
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
  // A zero-length value has nothing to show, and an end-of-list tag is not described past its
  // header.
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
  DescribePppoeHeader(header, top, tree);
  tree.UseFieldProtocol("PPPoE Discovery stage");
  const FrameView& tags = discovery.tags;
  // Each pass needs a whole tag header; a tag whose value runs past the payload ends the walk
  // undescribed. Example: a 10-byte payload, a tag at 0 with length 2 gives next 6; a tag at 6
  // with length 4 gives next 14, past 10, so the walk stops. A zero-length tag still moves on by
  // 4, so the loop always advances.
  for (DWORD at = 0; tags.Has(at + kTagHeaderLength);) {
    DWORD next = at + kTagHeaderLength + tags.U16(at + 2);
    if (!tags.Has(next)) break;
    DescribeTag(tags, at, top, tree);
    at = next;
  }
}

// Summary and field tree are built here, child-protocol queries come from the children list, and
// every other code is forwarded.
int AnswerDiscoveryStage(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gDiscoveryStage, SummarizeDiscoveryStage);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gDiscoveryStage, DescribeDiscoveryStage);
    case PA_QUERY_CHILD_PROTOCOLS: return gDiscoveryStage.children.Answer(query);
    default: return ForwardQuery(query);
  }
}

}  // namespace

int RegisterDiscoveryStage() {
  return Register(gDiscoveryStage, {BindDiscoveryStage, AnalyzeEntry<AnalyzeDiscoveryStage>,
                                    FreeContextEntry<DiscoveryContext>, QueryEntry<AnswerDiscoveryStage>});
}

}  // namespace zv::pppoedecode

// DNS (RFC 1034, RFC 1035): "DNS", the 12-byte header and the question, answer,
// authority and additional sections of a message (RFC 1035 section 4.1). Reached from UDP
// port 53 and from "DNS-TCP" (dns_over_tcp.cpp); "MDNS", multicast DNS (RFC 6762) on UDP
// port 5353, is the same message decoded under its own name. It has no child protocol
// and keeps no protocol-level state. Compression
// pointers (RFC 1035 section 4.1.4) are named in a record's name text, never followed;
// the names inside record data follow them (dns_record_data.cpp).
#include <algorithm>
#include <cstring>

#include "decoders/dnsdecode/dns_names.h"
#include "decoders/dnsdecode/dns_record_data.h"
#include "decoders/dnsdecode/dnsdecode.h"
#include "sdk/decoder.h"

namespace zv::dnsdecode {

using namespace zv::decoder;

Protocol gDns{"DNS", "DOMAIN NAMES System Protocol", "DNS"};
Protocol gMdns{"MDNS", "Multicast DNS(MDNS)", "MDNS"};

namespace {

constexpr WORD kMdnsPort = 5353;

constexpr DWORD kHeaderLength = 12;

// Byte positions inside the header.
enum HeaderField : DWORD {
  kId = 0,
  kFirstFlags = 2,
  kSecondFlags = 3,
  kQuestionCount = 4,
  kAnswerCount = 6,
  kAuthorityCount = 8,
  kAdditionalCount = 10,
};

struct DnsContext {
  LayerContext layer;
  BYTE header[kHeaderLength];
  FrameView message;  // the whole message, within the analysed frame
  FrameView payload;  // everything after the header
};

// The QR bit of the first flags byte.
bool IsResponse(const FrameView& header) { return (header.U8(kFirstFlags) & 0x80) != 0; }
// Bits 6-3 of the first flags byte.
BYTE Opcode(const FrameView& header) { return (header.U8(kFirstFlags) >> 3) & 0x0F; }

// Domain names: the text shown for a name and the bytes it occupies.

constexpr size_t kNameTextSize = 1024;
constexpr BYTE kPointerBits = 0xC0;
constexpr WORD kPointerOffsetMask = 0x3FFF;

struct DomainName {
  FixedText<kNameTextSize> text;
  DWORD length;  // bytes the name occupies: length bytes, labels and the closing zero
};

// Builds a name text label by label inside a fixed buffer; whatever does not fit is dropped.
class NameText {
 public:
  NameText(char* text, size_t size) : text_(text), size_(size) { text_[0] = '\0'; }

  void StartLabel() {
    if (labels_++ != 0) Append(".");
  }
  void Append(const char* part) { FormatText(text_ + used_, size_ - used_, "%s", part); Advance(); }
  void AppendBytes(const FrameView& bytes) {
    CopyFrameText(text_ + used_, size_ - used_, bytes);
    Advance();
  }

 private:
  void Advance() { used_ += strnlen(text_ + used_, size_ - used_ - 1); }

  char* text_;
  size_t size_;
  size_t used_ = 0;
  int labels_ = 0;
};

// The name starting at `offset` of `bytes`: its labels joined with ".", ending at a zero
// length byte. Nothing beyond `bytes` is read: a label or name cut by the end of the bytes
// ends there. A compression pointer (a length byte with both top bits set) is not
// followed; it is shown as "<pointer to N>" (N the message offset it names) and ends the
// name after its two bytes. The text is cut to its buffer; the length is always whole.
DomainName DnsNameText(const FrameView& bytes, DWORD offset) {
  DomainName name{};
  NameText text(name.text.text, sizeof name.text.text);
  DWORD at = offset;
  while (bytes.Has(at + 1)) {
    BYTE labelLength = bytes.U8(at);
    if (labelLength == 0) {
      ++at;
      break;
    }
    if ((labelLength & kPointerBits) == kPointerBits) {
      if (!bytes.Has(at + 2)) {
        ++at;
        break;
      }
      FixedText<32> pointer;
      FormatText(pointer.text, sizeof pointer.text, "<pointer to %u>", bytes.U16(at) & kPointerOffsetMask);
      text.StartLabel();
      text.Append(pointer.c_str());
      at += 2;
      break;
    }
    text.StartLabel();
    text.AppendBytes(bytes.Slice(at + 1, labelLength));
    at += 1 + labelLength;
  }
  name.length = std::min(at, std::max(bytes.Length(), offset)) - offset;
  return name;
}

// The header's fields. The bit pictures show a flags byte with its most significant bit
// first; every flag node covers its whole flags byte.

constexpr FieldKey kDnsKey{"dns", ZV_FIELD_PROTOCOL, "Domain Name System", nullptr};
constexpr FieldKey kIdKey{"dns.id", ZV_FIELD_UNSIGNED, "Transaction ID", nullptr};
constexpr FieldKey kResponse{"dns.flags.response", ZV_FIELD_UNSIGNED, "Response (1) or query (0)", nullptr};
constexpr FieldKey kOpcode{"dns.flags.opcode", ZV_FIELD_UNSIGNED, "Operation code", nullptr};
constexpr FieldKey kAuthoritative{"dns.flags.authoritative", ZV_FIELD_UNSIGNED, "Authoritative answer (0 or 1)",
                                  nullptr};
constexpr FieldKey kTruncated{"dns.flags.truncated", ZV_FIELD_UNSIGNED, "Truncated (0 or 1)", nullptr};
constexpr FieldKey kRecursionDesired{"dns.flags.recdesired", ZV_FIELD_UNSIGNED, "Recursion desired (0 or 1)",
                                     nullptr};
constexpr FieldKey kRecursionAvailable{"dns.flags.recavail", ZV_FIELD_UNSIGNED,
                                       "Recursion available (0 or 1; responses)", nullptr};
constexpr FieldKey kResponseCode{"dns.flags.rcode", ZV_FIELD_UNSIGNED, "Response code (responses)", nullptr};
constexpr FieldKey kQuestions{"dns.count.queries", ZV_FIELD_UNSIGNED, "Question count", nullptr};
constexpr FieldKey kAnswers{"dns.count.answers", ZV_FIELD_UNSIGNED, "Answer count", nullptr};
constexpr FieldKey kAuthorities{"dns.count.auth_rr", ZV_FIELD_UNSIGNED, "Authority count", nullptr};
constexpr FieldKey kAdditionals{"dns.count.add_rr", ZV_FIELD_UNSIGNED, "Additional record count", nullptr};
constexpr FieldKey kQueryName{"dns.qry.name", ZV_FIELD_TEXT, "Question name", nullptr};
constexpr FieldKey kQueryType{"dns.qry.type", ZV_FIELD_UNSIGNED, "Question type", nullptr};
constexpr FieldKey kQueryClass{"dns.qry.class", ZV_FIELD_UNSIGNED, "Question class", nullptr};
constexpr FieldKey kRecordName{"dns.resp.name", ZV_FIELD_TEXT, "Resource record name", nullptr};
constexpr FieldKey kRecordType{"dns.resp.type", ZV_FIELD_UNSIGNED, "Resource record type", nullptr};
constexpr FieldKey kRecordClass{"dns.resp.class", ZV_FIELD_UNSIGNED, "Resource record class", nullptr};
constexpr FieldKey kRecordTtl{"dns.resp.ttl", ZV_FIELD_UNSIGNED, "Resource record time to live", nullptr};
constexpr FieldKey kRecordData{"dns.resp.data", ZV_FIELD_TEXT, "Resource record data as shown", nullptr};
constexpr const FieldKey* kDnsKeys[] = {
    &kDnsKey,       &kIdKey,         &kResponse,    &kOpcode,     &kAuthoritative, &kTruncated,   &kRecursionDesired,
    &kRecursionAvailable, &kResponseCode, &kQuestions, &kAnswers, &kAuthorities, &kAdditionals, &kQueryName,
    &kQueryType,    &kQueryClass,   &kRecordName,  &kRecordType, &kRecordClass,   &kRecordTtl,   &kRecordData,
    nullptr};

char Digit(BYTE flags, int bit) { return (flags >> bit) & 1 ? '1' : '0'; }
bool IsSet(BYTE flags, int bit) { return ((flags >> bit) & 1) != 0; }

void DescribeFirstFlags(BYTE flags, FieldNode* top, FieldTree& tree) {
  const FieldExtent byte = Bytes(kFirstFlags, 1);
  FieldNode* node = tree.Add(top, byte, "Flags", "Flags = %u", flags);
  SetKey(tree.Add(node, byte, "QR", "%c... .... = %s", Digit(flags, 7), IsSet(flags, 7) ? "Response" : "Query"),
         kResponse, IsSet(flags, 7));
  SetKey(tree.Add(node, byte, "OP Code", ".%c%c%c %c... = %s", Digit(flags, 6), Digit(flags, 5), Digit(flags, 4),
                  Digit(flags, 3), DnsOpcodeName((flags >> 3) & 0x0F)),
         kOpcode, (flags >> 3) & 0x0F);
  SetKey(tree.Add(node, byte, "Authoritative Answer", ".....%c.. = %s", Digit(flags, 2),
                  IsSet(flags, 2) ? "Yes" : "No"),
         kAuthoritative, IsSet(flags, 2));
  SetKey(tree.Add(node, byte, "Truncated", "......%c. = %s", Digit(flags, 1),
                  IsSet(flags, 1) ? "Truncated" : "Not truncated"),
         kTruncated, IsSet(flags, 1));
  SetKey(tree.Add(node, byte, "Recursion desired", ".......%c = %s", Digit(flags, 0),
                  IsSet(flags, 0) ? "Recursion desired" : "Recursion not desired"),
         kRecursionDesired, IsSet(flags, 0));
}

// Z shows bits 6-3 and the response code picture bits 2-0, while the response code's
// value is bits 3-0: the pictures overlap on bit 3 as the header layout is read here.
void DescribeResponseFlags(BYTE flags, FieldNode* top, FieldTree& tree) {
  const FieldExtent byte = Bytes(kSecondFlags, 1);
  FieldNode* node = tree.Add(top, byte, "Flag", "Flag = %u", flags);
  SetKey(tree.Add(node, byte, "Recursion Available", "%c... .... = %s", Digit(flags, 7),
                  IsSet(flags, 7) ? "Recursion Available" : "Recursion Unavailable"),
         kRecursionAvailable, IsSet(flags, 7));
  tree.Add(node, byte, "Z", ".%c%c%c %c...%s", Digit(flags, 6), Digit(flags, 5), Digit(flags, 4), Digit(flags, 3),
           (flags & 0x78) != 0 ? " = Unsupported" : "");
  SetKey(tree.Add(node, byte, "Response code", ".... .%c%c%c = %s", Digit(flags, 2), Digit(flags, 1),
                  Digit(flags, 0), DnsRcodeName(flags & 0x0F)),
         kResponseCode, flags & 0x0F);
}

// The fields of the 12-byte header under the top node: ID, both flags bytes with their
// bit pictures, and the four counts.
void DescribeHeader(const FrameView& header, FieldNode* top, FieldTree& tree) {
  SetKey(tree.Add(top, Bytes(kId, 2), "ID", "ID = %u", header.U16(kId)), kIdKey, header.U16(kId));
  DescribeFirstFlags(header.U8(kFirstFlags), top, tree);
  if (IsResponse(header)) {
    DescribeResponseFlags(header.U8(kSecondFlags), top, tree);
  } else {
    tree.Add(top, Bytes(kSecondFlags, 1), "Flag", "Flag = 0X");
  }
  SetKey(tree.Add(top, Bytes(kQuestionCount, 2), "Question count", "Question count = %u", header.U16(kQuestionCount)),
         kQuestions, header.U16(kQuestionCount));
  SetKey(tree.Add(top, Bytes(kAnswerCount, 2), "Answer count", "Answer count = %u", header.U16(kAnswerCount)),
         kAnswers, header.U16(kAnswerCount));
  SetKey(tree.Add(top, Bytes(kAuthorityCount, 2), "Authority count", "Authority count = %u",
                  header.U16(kAuthorityCount)),
         kAuthorities, header.U16(kAuthorityCount));
  SetKey(tree.Add(top, Bytes(kAdditionalCount, 2), "Additional record count", "Additional record count = %u",
                  header.U16(kAdditionalCount)),
         kAdditionals, header.U16(kAdditionalCount));
}

// The question, answer, authority and additional sections: records are read one after
// the other from the start of the payload; a section ends when its count is reached or
// the next record would start at or beyond the end of the payload. A record cut short by
// the end of the payload shows the fields that are present.

// Bytes after a resource record's name: type, class, TTL and RDATA length.
constexpr DWORD kRecordFixedLength = 10;

class SectionWalk {
 public:
  SectionWalk(const FrameView& message, const FrameView& payload, FieldNode* top, FieldTree& tree)
      : message_(message), payload_(payload), top_(top), tree_(tree) {}

  void Questions(WORD count) {
    for (WORD i = 0; i < count && Remains(); ++i) Question();
  }
  void Records(WORD count, const char* section) {
    for (WORD i = 0; i < count && Remains(); ++i) Record(section);
  }

 private:
  bool Remains() const { return at_ < payload_.Length(); }
  bool Present(DWORD offset, DWORD count) const { return payload_.Has(offset + count); }
  // Positions in the tree count from the first byte of the DNS header.
  static FieldExtent Span(DWORD offset, DWORD count) { return Bytes(kHeaderLength + offset, count); }

  void Question() {
    DomainName name = DnsNameText(payload_, at_);
    FieldNode* node =
        tree_.Add(top_, Span(at_, name.length + 4), "Question ZONE Section", "Question ZONE Section");
    SetTextKey(tree_.Add(node, Span(at_, name.length), "Name", "Name = %s", name.text.c_str()), kQueryName,
               name.text.c_str());
    DWORD field = at_ + name.length;
    if (Present(field, 2)) {
      WORD type = payload_.U16(field);
      SetKey(tree_.Add(node, Span(field, 2), "Type", "Type = (0x%04x)%s", type, DnsTypeName(type)), kQueryType, type);
    }
    if (Present(field + 2, 2)) {
      WORD dnsClass = payload_.U16(field + 2);
      SetKey(tree_.Add(node, Span(field + 2, 2), "Class", "Class = (0x%04x)%s", dnsClass, DnsClassName(dnsClass)),
             kQueryClass, dnsClass);
    }
    at_ = field + 4;
  }

  void Record(const char* section) {
    DomainName name = DnsNameText(payload_, at_);
    DWORD field = at_ + name.length;
    WORD dataLength = payload_.U16(field + 8);
    DWORD recordLength = name.length + kRecordFixedLength + dataLength;
    FieldNode* node = tree_.Add(top_, Span(at_, recordLength), section, "%s", section);
    SetTextKey(tree_.Add(node, Span(at_, name.length), "Name", "   Name = %s", name.text.c_str()), kRecordName,
               name.text.c_str());
    if (Present(field, 2)) {
      WORD type = payload_.U16(field);
      SetKey(tree_.Add(node, Span(field, 2), "Type", "   Type = (0x%04x)%s", type, DnsTypeName(type)), kRecordType,
             type);
    }
    if (Present(field + 2, 2)) {
      WORD dnsClass = payload_.U16(field + 2);
      SetKey(tree_.Add(node, Span(field + 2, 2), "Class", "   Class = (0x%04x)%s", dnsClass, DnsClassName(dnsClass)),
             kRecordClass, dnsClass);
    }
    if (Present(field + 4, 4)) {
      SetKey(tree_.Add(node, Span(field + 4, 4), "TTL", "   TTL = 0x%08x", payload_.U32(field + 4)), kRecordTtl,
             payload_.U32(field + 4));
    }
    if (Present(field + 8, 2)) Description(node, payload_.U16(field), field + 8, dataLength);
    at_ = at_ + recordLength;
  }

  // The RDATA decoded by the record's type, or shown as characters up to its first zero
  // byte or its end.
  void Description(FieldNode* node, WORD type, DWORD lengthField, WORD dataLength) {
    FixedText<ZV_FIELD_TEXT_SIZE> text;
    RecordDataText(message_, type, kHeaderLength + lengthField + 2, dataLength, text.text, sizeof text.text);
    SetTextKey(tree_.Add(node, Span(lengthField, 2 + DWORD{dataLength}), "Desc", "   Desc = %s", text.c_str()),
               kRecordData, text.c_str());
  }

  const FrameView& message_;
  const FrameView& payload_;
  FieldNode* top_;
  FieldTree& tree_;
  DWORD at_ = 0;
};

// One node per record of the question, answer, authority and additional sections.
void DescribeSections(const DnsContext& dns, FieldNode* top, FieldTree& tree) {
  FrameView header(dns.header);
  SectionWalk walk(dns.message, dns.payload, top, tree);
  walk.Questions(header.U16(kQuestionCount));
  walk.Records(header.U16(kAnswerCount), "Answer ZONE Section");
  walk.Records(header.U16(kAuthorityCount), "Authority ZONE Section");
  walk.Records(header.U16(kAdditionalCount), "Additional ZONE Section");
}

// The protocol's entry points.

constexpr const char* kPacketLine = "DNS %s Packet: ID=%u OP=%s NAME=%s";
// Shown beside every field whose text says "Unsupported".
constexpr const char* kMessageFormatReference = "RFC 1035: Domain Names";

int BindDns() { return 0; }

// Asks UDP to hand port 5353 to MDNS.
int BindMdns() {
  PROTOCOL_HANDLE udp = FindProtocol("UDP");
  if (udp == nullptr) return 0;
  ZV_BIND_PORT_REQUEST request{kMdnsPort, 0, "MDNS"};
  DWORD used = 0;
  udp->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
  return 0;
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
  SetKey(top, kDnsKey);
  DescribeHeader(FrameView(dns.header), top, tree);
  DescribeSections(dns, top, tree);
  if (tree.Status() == PS_SUCCESS) MarkUnsupported(top);
}

// The entry points of DNS and of MDNS: the same message under the protocol's own name.
template <Protocol& kProtocol>
struct DnsEntries {
  static int Analyze(const LayerInput& input) {
    const FrameView& message = input.bytes;
    if (!message.Has(kHeaderLength)) return PS_INVALID_PACKET;
    auto* dns = NewContext<DnsContext>();
    if (dns == nullptr) return PS_INSUFFICIENT_MEMORY;
    message.Copy(0, dns->header);
    dns->message = message;
    dns->payload = message.From(kHeaderLength);
    return AcceptLayer(kProtocol, dns, input, kHeaderLength, nullptr);
  }
  static void Summarize(const DnsContext& dns, SummaryTexts& texts) {
    PacketLine line = PacketLineOf(dns);
    texts.Summary(kPacketLine, line.direction, line.id, line.opcode, line.firstName.text.c_str());
    texts.Protocol("%s", kProtocol.name);
  }
  static int Answer(const Query& query) {
    switch (query.code) {
      case PA_QUERY_SUMMARY: return AnswerSummary(query, kProtocol, Summarize);
      case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, kProtocol, DescribeDns);
      case PA_QUERY_CHILD_PROTOCOLS: return kProtocol.children.Answer(query);
      case PA_QUERY_FIELD_KEYS:  // MDNS messages carry the same keys, listed once
        return &kProtocol == &gDns ? AnswerFieldKeys(query, kDnsKeys) : PS_UNSUPPORTED_QUERY;
      default: return ForwardQuery(query);
    }
  }
  static int Register(int (*bind)()) {
    return decoder::Register(kProtocol, {bind, AnalyzeEntry<Analyze>, FreeContextEntry<DnsContext>,
                                         QueryEntry<Answer>});
  }
};

}  // namespace

int RegisterDns() { return DnsEntries<gDns>::Register(BindDns); }
int RegisterMdns() { return DnsEntries<gMdns>::Register(BindMdns); }

}  // namespace zv::dnsdecode

// The question, answer, authority and additional sections: records are read one after
// the other from the start of the payload; a section ends when its count is reached or
// the next record would start at or beyond the end of the payload. A record cut short by
// the end of the payload shows the fields that are present.
#include <algorithm>

#include "decoders/dnsdecode/dns.h"
#include "decoders/dnsdecode/dns_names.h"
#include "decoders/dnsdecode/domain_name.h"

namespace zv::dnsdecode {

using namespace zv::decoder;

namespace {

// Bytes after a resource record's name: type, class, TTL and RDATA length.
constexpr DWORD kRecordFixedLength = 10;

class SectionWalk {
 public:
  SectionWalk(const FrameView& payload, FieldNode* top, FieldTree& tree)
      : payload_(payload), top_(top), tree_(tree) {}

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
    tree_.Add(node, Span(at_, name.length), "Name", "Name = %s", name.text.c_str());
    DWORD field = at_ + name.length;
    if (Present(field, 2)) {
      WORD type = payload_.U16(field);
      tree_.Add(node, Span(field, 2), "Type", "Type = (0x%04x)%s", type, DnsTypeName(type));
    }
    if (Present(field + 2, 2)) {
      WORD dnsClass = payload_.U16(field + 2);
      tree_.Add(node, Span(field + 2, 2), "Class", "Class = (0x%04x)%s", dnsClass, DnsClassName(dnsClass));
    }
    at_ = field + 4;
  }

  void Record(const char* section) {
    DomainName name = DnsNameText(payload_, at_);
    DWORD field = at_ + name.length;
    WORD dataLength = payload_.U16(field + 8);
    DWORD recordLength = name.length + kRecordFixedLength + dataLength;
    FieldNode* node = tree_.Add(top_, Span(at_, recordLength), section, "%s", section);
    tree_.Add(node, Span(at_, name.length), "Name", "   Name = %s", name.text.c_str());
    if (Present(field, 2)) {
      WORD type = payload_.U16(field);
      tree_.Add(node, Span(field, 2), "Type", "   Type = (0x%04x)%s", type, DnsTypeName(type));
    }
    if (Present(field + 2, 2)) {
      WORD dnsClass = payload_.U16(field + 2);
      tree_.Add(node, Span(field + 2, 2), "Class", "   Class = (0x%04x)%s", dnsClass, DnsClassName(dnsClass));
    }
    if (Present(field + 4, 4)) {
      tree_.Add(node, Span(field + 4, 4), "TTL", "   TTL = 0x%08x", payload_.U32(field + 4));
    }
    if (Present(field + 8, 2)) Description(node, field + 8, dataLength);
    at_ = at_ + recordLength;
  }

  // The RDATA shown as characters, up to its first zero byte or its end.
  void Description(FieldNode* node, DWORD lengthField, WORD dataLength) {
    FixedText<ZV_FIELD_TEXT_SIZE> text;
    CopyFrameText(text.text, sizeof text.text, payload_.Slice(lengthField + 2, dataLength).BeforeZero());
    tree_.Add(node, Span(lengthField, 2 + DWORD{dataLength}), "Desc", "   Desc = %s", text.c_str());
  }

  const FrameView& payload_;
  FieldNode* top_;
  FieldTree& tree_;
  DWORD at_ = 0;
};

}  // namespace

void DescribeSections(const DnsContext& dns, FieldNode* top, FieldTree& tree) {
  FrameView header(dns.header);
  SectionWalk walk(dns.payload, top, tree);
  walk.Questions(header.U16(kQuestionCount));
  walk.Records(header.U16(kAnswerCount), "Answer ZONE Section");
  walk.Records(header.U16(kAuthorityCount), "Authority ZONE Section");
  walk.Records(header.U16(kAdditionalCount), "Additional ZONE Section");
}

}  // namespace zv::dnsdecode

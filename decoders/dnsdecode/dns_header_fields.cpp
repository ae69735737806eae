// The header's fields. The bit pictures show a flags byte with its most significant bit
// first; every flag node covers its whole flags byte.
#include "decoders/dnsdecode/dns.h"
#include "decoders/dnsdecode/dns_names.h"

namespace zv::dnsdecode {

using namespace zv::decoder;

namespace {

char Digit(BYTE flags, int bit) { return (flags >> bit) & 1 ? '1' : '0'; }
bool IsSet(BYTE flags, int bit) { return ((flags >> bit) & 1) != 0; }

void DescribeFirstFlags(BYTE flags, FieldNode* top, FieldTree& tree) {
  const FieldExtent byte = Bytes(kFirstFlags, 1);
  FieldNode* node = tree.Add(top, byte, "Flags", "Flags = %u", flags);
  tree.Add(node, byte, "QR", "%c... .... = %s", Digit(flags, 7), IsSet(flags, 7) ? "Response" : "Query");
  tree.Add(node, byte, "OP Code", ".%c%c%c %c... = %s", Digit(flags, 6), Digit(flags, 5), Digit(flags, 4),
           Digit(flags, 3), DnsOpcodeName((flags >> 3) & 0x0F));
  tree.Add(node, byte, "Authoritative Answer", ".....%c.. = %s", Digit(flags, 2), IsSet(flags, 2) ? "Yes" : "No");
  tree.Add(node, byte, "Truncated", "......%c. = %s", Digit(flags, 1),
           IsSet(flags, 1) ? "Truncated" : "Not truncated");
  tree.Add(node, byte, "Recursion desired", ".......%c = %s", Digit(flags, 0),
           IsSet(flags, 0) ? "Recursion desired" : "Recursion not desired");
}

// Z shows bits 6-3 and the response code picture bits 2-0, while the response code's
// value is bits 3-0: the pictures overlap on bit 3 as the header layout is read here.
void DescribeResponseFlags(BYTE flags, FieldNode* top, FieldTree& tree) {
  const FieldExtent byte = Bytes(kSecondFlags, 1);
  FieldNode* node = tree.Add(top, byte, "Flag", "Flag = %u", flags);
  tree.Add(node, byte, "Recursion Available", "%c... .... = %s", Digit(flags, 7),
           IsSet(flags, 7) ? "Recursion Available" : "Recursion Unavailable");
  tree.Add(node, byte, "Z", ".%c%c%c %c...%s", Digit(flags, 6), Digit(flags, 5), Digit(flags, 4), Digit(flags, 3),
           (flags & 0x78) != 0 ? " = Unsupported" : "");
  tree.Add(node, byte, "Response code", ".... .%c%c%c = %s", Digit(flags, 2), Digit(flags, 1), Digit(flags, 0),
           DnsRcodeName(flags & 0x0F));
}

}  // namespace

void DescribeHeader(const FrameView& header, FieldNode* top, FieldTree& tree) {
  tree.Add(top, Bytes(kId, 2), "ID", "ID = %u", header.U16(kId));
  DescribeFirstFlags(header.U8(kFirstFlags), top, tree);
  if (IsResponse(header)) {
    DescribeResponseFlags(header.U8(kSecondFlags), top, tree);
  } else {
    tree.Add(top, Bytes(kSecondFlags, 1), "Flag", "Flag = 0X");
  }
  tree.Add(top, Bytes(kQuestionCount, 2), "Question count", "Question count = %u", header.U16(kQuestionCount));
  tree.Add(top, Bytes(kAnswerCount, 2), "Answer count", "Answer count = %u", header.U16(kAnswerCount));
  tree.Add(top, Bytes(kAuthorityCount, 2), "Authority count", "Authority count = %u", header.U16(kAuthorityCount));
  tree.Add(top, Bytes(kAdditionalCount, 2), "Additional record count", "Additional record count = %u",
           header.U16(kAdditionalCount));
}

}  // namespace zv::dnsdecode

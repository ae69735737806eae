// DNS record data by type (RFC 1035 section 3.3: NS, CNAME, PTR, MX, TXT, SOA; section
// 3.4.1: A; RFC 3596: AAAA; RFC 2782: SRV), in the zone-file form of RFC 1035 section
// 5.1. Names in the data follow compression pointers (RFC 1035 section 4.1.4), only
// backwards and at most kMostPointerHops of them, so a pointer to itself or a loop ends
// the name.
#include "decoders/dnsdecode/dns_record_data.h"

#include <cstring>

namespace zv::dnsdecode {

using namespace zv::decoder;

namespace {

constexpr int kMostPointerHops = 16;
constexpr BYTE kPointerBits = 0xC0;

// Appends to a fixed text; whatever does not fit is dropped.
class TextOut {
 public:
  TextOut(char* text, size_t size) : text_(text), size_(size) { text_[0] = '\0'; }
  void Format(const char* format, DWORD value) {
    FormatText(text_ + used_, size_ - used_, format, value);
    Advance();
  }
  void Plain(const char* part) {
    CopyPlainText(text_ + used_, size_ - used_, part);
    Advance();
  }
  void FrameBytes(const FrameView& bytes) {
    CopyFrameText(text_ + used_, size_ - used_, bytes);
    Advance();
  }

 private:
  void Advance() { used_ += strnlen(text_ + used_, size_ - used_ - 1); }
  char* text_;
  size_t size_;
  size_t used_ = 0;
};

// Writes the name at `offset` and returns the bytes it occupies there (up to its closing
// zero or its first pointer); 0 when it does not end inside `end`.
DWORD WriteName(const FrameView& message, DWORD offset, DWORD end, TextOut& out) {
  DWORD at = offset;
  DWORD length = 0;  // of the name where it stands, known once a pointer or zero is met
  int hops = 0;
  int labels = 0;
  while (at < end && message.Has(at + 1)) {
    BYTE labelLength = message.U8(at);
    if (labelLength == 0) {
      if (length == 0) length = at + 1 - offset;
      break;
    }
    if ((labelLength & kPointerBits) == kPointerBits) {
      if (!message.Has(at + 2)) break;
      if (length == 0) length = at + 2 - offset;
      DWORD target = message.U16(at) & 0x3FFF;
      if (target >= at || ++hops > kMostPointerHops) break;
      at = target;
      end = message.Length();  // names pointed to lie anywhere before
      continue;
    }
    if ((labelLength & kPointerBits) != 0 || !message.Has(at + 1 + labelLength)) break;
    if (labels++ != 0) out.Plain(".");
    out.FrameBytes(message.Slice(at + 1, labelLength));
    at += 1 + labelLength;
  }
  if (labels == 0) out.Plain("<Root>");
  return length;
}

bool WriteTexts(const FrameView& data, TextOut& out) {
  DWORD at = 0;
  while (at < data.Length()) {
    DWORD length = data.U8(at);
    if (!data.Has(at + 1 + length)) return false;
    out.Plain(at == 0 ? "\"" : " \"");
    out.FrameBytes(data.Slice(at + 1, length));
    out.Plain("\"");
    at += 1 + length;
  }
  return true;
}

bool WriteSoa(const FrameView& message, DWORD offset, DWORD end, TextOut& out) {
  DWORD primary = WriteName(message, offset, end, out);
  if (primary == 0) return false;
  out.Plain(" ");
  DWORD mailbox = WriteName(message, offset + primary, end, out);
  DWORD numbers = offset + primary + mailbox;
  if (mailbox == 0 || numbers + 20 != end) return false;
  for (DWORD i = 0; i < 5; ++i) out.Format(" %u", message.U32(numbers + 4 * i));
  return true;
}

bool WriteByType(const FrameView& message, WORD type, DWORD offset, DWORD length, TextOut& out) {
  FrameView data = message.Slice(offset, length);
  DWORD end = offset + length;
  switch (type) {
    case 1:
      if (length != 4) return false;
      out.Plain(IpAddressText(data.U32(0)).c_str());
      return true;
    case 28: {
      if (length != 16) return false;
      BYTE address[16];
      data.Copy(0, address);
      out.Plain(Ipv6AddressText(address).c_str());
      return true;
    }
    case 2:
    case 5:
    case 12: return WriteName(message, offset, end, out) == length;
    case 15:
      if (length < 3) return false;
      out.Format("%u ", data.U16(0));
      return WriteName(message, offset + 2, end, out) == length - 2;
    case 16: return WriteTexts(data, out);
    case 6: return WriteSoa(message, offset, end, out);
    case 33:
      if (length < 7) return false;
      out.Format("%u ", data.U16(0));
      out.Format("%u ", data.U16(2));
      out.Format("%u ", data.U16(4));
      return WriteName(message, offset + 6, end, out) == length - 6;
    default: return false;
  }
}

}  // namespace

bool RecordDataText(const FrameView& message, WORD type, DWORD offset, DWORD length, char* text, size_t size) {
  TextOut out(text, size);
  if (message.Has(offset + length) && WriteByType(message, type, offset, length, out)) return true;
  // Any other type, or data that does not fit its type: the characters up to the first zero.
  CopyFrameText(text, size, message.Slice(offset, length).BeforeZero());
  return false;
}

}  // namespace zv::dnsdecode

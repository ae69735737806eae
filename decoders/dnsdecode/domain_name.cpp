/*
 * Turns a DNS name at an offset in a byte view into dotted text and the number of bytes it spans.
 * DnsNameText walks the length bytes and hands each label to NameText, which writes into the
 * result's fixed buffer and drops what does not fit. A zero byte, a compression pointer or the end
 * of the bytes ends the walk.
 */
#include "decoders/dnsdecode/domain_name.h"

#include <algorithm>
#include <cstring>

namespace zv::dnsdecode {

using namespace zv::decoder;

namespace {

constexpr BYTE kPointerBits = 0xC0;
constexpr WORD kPointerOffsetMask = 0x3FFF;

// Builds a name text label by label inside a fixed buffer; whatever does not fit is dropped.
class NameText {
 public:
  NameText(char* text, size_t size) : text_(text), size_(size) { text_[0] = '\0'; }

  void StartLabel() {
    // Only the second and later labels get a dot before them, so labels a then b give a.b.
    if (labels_++ != 0) Append(".");
  }
  void Append(const char* part) { FormatText(text_ + used_, size_ - used_, "%s", part); Advance(); }
  void AppendBytes(const FrameView& bytes) {
    CopyFrameText(text_ + used_, size_ - used_, bytes);
    Advance();
  }

 private:
  // Bounding the search by size_ - used_ - 1 keeps used_ below the buffer's last byte.
  void Advance() { used_ += strnlen(text_ + used_, size_ - used_ - 1); }

  char* text_;
  size_t size_;
  size_t used_ = 0;
  int labels_ = 0;
};

}  // namespace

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
        // A pointer byte without its second byte counts as one byte of the name.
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
  // The length is clamped to the end of the bytes. With 10 bytes, offset 4 and a label length of
  // 20 there, at reaches 25 and the length is 6. An offset past the end gives 0.
  name.length = std::min(at, std::max(bytes.Length(), offset)) - offset;
  return name;
}

}  // namespace zv::dnsdecode

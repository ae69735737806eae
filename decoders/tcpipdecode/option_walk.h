// The walk over the options of an IP (RFC 791 section 3.1) or TCP (RFC 793 section 3.1)
// header: kinds 0 (end of list) and 1 (no operation) are one byte long, every other
// option gives its length in its second byte.
// The walk never reads beyond the options: it ends after the end-of-list option, at an
// option whose length byte is missing or below 2, and at the end of the options.
#pragma once

#include "sdk/decoder.h"

namespace zv::tcpipdecode {

struct OptionSpan {
  DWORD offset;     // first byte of the option within the options
  BYTE kind;        // what names the option: IP uses the low five bits of the first byte
  BYTE typeByte;    // the first byte as it stands
  bool hasLength;   // the length byte is present (always false for kinds 0 and 1)
  BYTE length;      // the length byte, or 1 for kinds 0 and 1
  DWORD available;  // bytes of the option present: at most its length, at most the rest
  bool malformed;   // length byte missing or below 2: only the option's head is shown

  // The option's own bytes as far as they were captured.
  decoder::FrameView Bytes(const decoder::FrameView& options) const { return options.Slice(offset, available); }
};

template <typename KindOf, typename Visit>
void WalkOptions(const decoder::FrameView& options, KindOf kindOf, Visit visit) {
  DWORD offset = 0;
  while (offset < options.Length()) {
    OptionSpan span{};
    span.offset = offset;
    span.typeByte = options.U8(offset);
    span.kind = kindOf(span.typeByte);
    DWORD rest = options.Length() - offset;
    if (span.kind == 0 || span.kind == 1) {
      span.length = 1;
      span.available = 1;
    } else {
      span.hasLength = rest >= 2;
      span.length = options.U8(offset + 1);  // 0 when the byte is missing
      span.malformed = !span.hasLength || span.length < 2;
      span.available = span.malformed ? rest : (span.length < rest ? span.length : rest);
    }
    visit(span);
    if (span.kind == 0 || span.malformed) return;
    offset += span.available;
  }
}

}  // namespace zv::tcpipdecode

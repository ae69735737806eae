// Domain names inside a DNS message: the text shown for a name and the bytes it occupies.
#pragma once

#include "sdk/decoder.h"

namespace zv::dnsdecode {

constexpr size_t kNameTextSize = 1024;

struct DomainName {
  decoder::FixedText<kNameTextSize> text;
  DWORD length;  // bytes the name occupies: length bytes, labels and the closing zero
};

// The name starting at `offset` of `bytes`: its labels joined with ".", ending at a zero
// length byte. Nothing beyond `bytes` is read: a label or name cut by the end of the bytes
// ends there. A compression pointer (a length byte with both top bits set) is not
// followed; it is shown as "<pointer to N>" (N the message offset it names) and ends the
// name after its two bytes. The text is cut to its buffer; the length is always whole.
DomainName DnsNameText(const decoder::FrameView& bytes, DWORD offset);

}  // namespace zv::dnsdecode

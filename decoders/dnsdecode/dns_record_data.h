// The text of a DNS record's data by its type (RFC 1035 section 3.3 and 3.4.1; AAAA,
// RFC 3596; SRV, RFC 2782), written as zone files write it (RFC 1035 section 5.1).
#pragma once

#include "sdk/decoder.h"

namespace zv::dnsdecode {

// The data of the record whose RDATA is `length` bytes at `offset` of `message` (the
// whole DNS message, header included, so that compression pointers can be followed):
// A, AAAA, NS, CNAME, PTR, MX, TXT, SOA and SRV by their fields; any other type, or data
// that does not fit its type, as characters up to its first zero byte. True when the text
// was made from the type's fields.
bool RecordDataText(const decoder::FrameView& message, WORD type, DWORD offset, DWORD length, char* text,
                    size_t size);

}  // namespace zv::dnsdecode

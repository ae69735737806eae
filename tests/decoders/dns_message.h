// Building DNS messages for tests: header, wire-format names, questions and records.
#pragma once

#include <string>
#include <vector>

#include "tests/support/analysis_helpers.h"

namespace zv::test::dns {

// Builds DNS message bytes for tests out of big-endian 16- and 32-bit fields. It makes the 12-byte
// header from an id, two flag bytes and four section counts, and makes wire-format names,
// questions and resource records. Callers join these pieces in message order with Concat.
inline Bytes U16(WORD value) { return {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)}; }
// The high half goes first, so 3600 becomes 00 00 0E 10.
inline Bytes U32(DWORD value) { return Concat({U16(static_cast<WORD>(value >> 16)), U16(static_cast<WORD>(value))}); }

struct Counts {
  WORD questions = 0;
  WORD answers = 0;
  WORD authority = 0;
  WORD additional = 0;
};

inline Bytes Header(WORD id, BYTE firstFlags, BYTE secondFlags, Counts counts) {
  return Concat({U16(id), {firstFlags, secondFlags}, U16(counts.questions), U16(counts.answers),
                 U16(counts.authority), U16(counts.additional)});
}

// "www.example.com" in wire format: length-prefixed labels and a closing zero.
inline Bytes Name(const std::string& dotted) {
  // For example, "a.example" becomes 01 'a' 07 "example" 00. An empty string gives the single 0
  // byte of the root name, and a trailing dot adds no label.
  Bytes wire;
  size_t start = 0;
  while (start < dotted.size()) {
    size_t end = dotted.find('.', start);
    if (end == std::string::npos) end = dotted.size();
    wire.push_back(static_cast<BYTE>(end - start));
    wire.insert(wire.end(), dotted.begin() + start, dotted.begin() + end);
    start = end + 1;
  }
  wire.push_back(0);
  return wire;
}

inline Bytes Question(const Bytes& name, WORD type, WORD dnsClass) { return Concat({name, U16(type), U16(dnsClass)}); }

inline Bytes Record(const Bytes& name, WORD type, WORD dnsClass, DWORD ttl, const Bytes& data) {
  // The data-length field is taken from data.size(), so the callers never give it themselves.
  return Concat({name, U16(type), U16(dnsClass), U32(ttl), U16(static_cast<WORD>(data.size())), data});
}

}  // namespace zv::test::dns

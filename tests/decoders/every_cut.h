// Every cut of a valid frame decoded from a chosen root in a buffer of exactly its size
// (so AddressSanitizer reports any read past the bytes): shorter than the root's header
// it is refused, otherwise it decodes with a "[Malformed or truncated: ...]" node and no
// field outside the bytes it has; the whole frame has no such node.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/decoders/exact_layer.h"

namespace zv::test {

inline bool HasMalformedRow(const ExactResult& result) {
  for (const FieldRow& row : result.rows) {
    if (row.name == "Malformed") return true;
  }
  return false;
}

// `wholeAt`: cut lengths at which the frame is whole as far as its own fields can tell
// (a management body ends at an element's end: nothing says more should follow).
inline void ExpectEveryCutMarked(PROTOCOL_HANDLE root, const Bytes& whole, size_t rootHeaderLength,
                                 const std::set<size_t>& wholeAt = {}) {
  ASSERT_NE(root, nullptr);
  ExactResult complete = DecodeExact(root, whole);
  ASSERT_EQ(complete.status, PS_SUCCESS);
  EXPECT_FALSE(HasMalformedRow(complete));
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    ExactResult result = DecodeExact(root, cut);
    if (length < rootHeaderLength || length == 0) {
      EXPECT_EQ(result.status, PS_INVALID_PACKET);
      continue;
    }
    ASSERT_EQ(result.status, PS_SUCCESS);
    ASSERT_EQ(result.treeStatus, PS_SUCCESS);
    EXPECT_EQ(HasMalformedRow(result), !wholeAt.contains(length));
    for (const FieldRow& row : result.rows) EXPECT_LE(row.bitOffset + row.bitLength, 8 * length) << row;
  }
}

}  // namespace zv::test

// The values a display filter compares fields with, read from its words and texts by the
// type of the field they are compared with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/zvsdk.h"

struct FilterLiteral {
  uint64_t number = 0;      // unsigned, IPv4 (host order), time; the first of a range
  uint64_t last = 0;        // the last of a range (equal to number for a single value)
  std::vector<BYTE> bytes;  // hardware, IPv6, bytes and texts
  unsigned prefixBits = 0;  // IPv4 and IPv6 prefixes: the bits compared (32 or 128 for a whole address)
};

// A word or text as a value of a field of `type`; empty when it is not one. `inSet`
// allows ranges of unsigned numbers ("8000..8080"). A protocol, a quoted text for a
// number, and the like give nothing.
std::optional<FilterLiteral> ParseLiteral(DWORD type, const std::string& value, bool quoted, bool inSet);

// What a value of the type looks like, for "expected ..." messages.
const char* LiteralExpectation(DWORD type);

// Hex pairs separated by ':', '-' or '.', or written together ("16:03:01", "160301").
std::optional<std::vector<BYTE>> ParseHexBytes(const std::string& text);

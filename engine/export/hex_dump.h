// The hex dump text of a frame: lines of 16 bytes, each "%04X: " with the line's offset,
// the bytes as upper-case hex pairs each followed by a space, spaces up to column 52 of
// the body, then one character per byte (0x20-0x7E as themselves, "." for any other
// byte) and "\r\n". A full line is 76 characters with its line end.
#pragma once

#include <cstddef>
#include <string>

#include "sdk/zvsdk.h"

// Appends the dump; with leadingBlankLine a "\r\n" comes first.
void AppendHexDump(std::string& text, const BYTE* data, size_t length, bool leadingBlankLine);
std::string FormatHexDump(const BYTE* data, size_t length, bool leadingBlankLine);

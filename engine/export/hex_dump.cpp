/*
 * Builds hex dump text line by line, each line covering up to 16 bytes as an offset, hex pairs,
 * padding and printable characters. FormatHexDump only reserves room and calls AppendHexDump,
 * which other code also calls to add a dump to text it already holds.
 */
#include "engine/export/hex_dump.h"

#include <cstdio>

namespace {

constexpr size_t kBytesPerLine = 16;
constexpr size_t kCharacterColumn = 52;  // of the line body, after "%04X: "
constexpr char kHexDigits[] = "0123456789ABCDEF";

char PrintableCharacter(BYTE value) { return value >= 0x20 && value <= 0x7E ? static_cast<char>(value) : '.'; }

}  // namespace

void AppendHexDump(std::string& text, const BYTE* data, size_t length, bool leadingBlankLine) {
  if (leadingBlankLine) text += "\r\n";
  for (size_t offset = 0; offset < length; offset += kBytesPerLine) {
    // The last line takes what remains: 20 bytes give lines of 16 and 4.
    size_t count = length - offset < kBytesPerLine ? length - offset : kBytesPerLine;
    char prefix[24];
    // %04zX gives at least four digits; offsets from 0x10000 up take more and lengthen the prefix.
    int prefixLength = std::snprintf(prefix, sizeof prefix, "%04zX: ", offset);
    text.append(prefix, static_cast<size_t>(prefixLength));
    for (size_t i = 0; i < count; ++i) {
      BYTE value = data[offset + i];
      text += kHexDigits[value >> 4];
      text += kHexDigits[value & 0x0F];
      text += ' ';
    }
    text.append(kCharacterColumn - count * 3, ' ');
    for (size_t i = 0; i < count; ++i) text += PrintableCharacter(data[offset + i]);
    text += "\r\n";
  }
}

std::string FormatHexDump(const BYTE* data, size_t length, bool leadingBlankLine) {
  std::string text;
  // About 76 characters per line plus one spare line and the optional leading line end; a length
  // of 0 writes only that optional "\r\n".
  text.reserve((length / kBytesPerLine + 1) * 76 + 2);
  AppendHexDump(text, data, length, leadingBlankLine);
  return text;
}

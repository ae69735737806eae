#include "sdk/decoder_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace zv::decoder {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the UTF-8 sequence a lead byte opens (1 for ASCII and for stray bytes).
size_t SequenceLength(char lead) {
  auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

// Drops a multi-byte character that the cut left incomplete at the end of text[0..length).
void TrimIncompleteCharacter(char* text, size_t length) {
  size_t lead = length;
  while (lead > 0 && length - lead < 3 && IsContinuationByte(text[lead - 1])) --lead;
  if (lead == 0) return;
  --lead;  // the byte that should open the last sequence
  if (IsContinuationByte(text[lead])) return;
  if (lead + SequenceLength(text[lead]) > length) text[lead] = '\0';
}

}  // namespace

void FormatTextV(char* buffer, size_t size, const char* format, va_list arguments) {
  int written = std::vsnprintf(buffer, size, format, arguments);
  if (written < 0) {
    buffer[0] = '\0';
  } else if (static_cast<size_t>(written) >= size) {
    TrimIncompleteCharacter(buffer, size - 1);
  }
}

void FormatText(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatTextV(buffer, size, format, arguments);
  va_end(arguments);
}

FixedText<33> BitString(DWORD value, DWORD firstBit, DWORD lastBit, DWORD width) {
  FixedText<33> result;
  width = std::min<DWORD>(width, 32);
  if (width == 0) return result;
  if (lastBit >= width) lastBit = width - 1;
  DWORD low = std::min(firstBit, lastBit);
  for (DWORD i = 0; i < width; ++i) {
    bool shown = i >= low && i <= lastBit;
    result.text[i] = shown ? static_cast<char>('0' + ((value >> i) & 1)) : '.';
  }
  return result;
}

FixedText<18> HardwareAddressText(const BYTE (&address)[6]) {
  FixedText<18> result;
  if (std::all_of(std::begin(address), std::end(address), [](BYTE b) { return b == 0xFF; })) {
    FormatText(result.text, sizeof result.text, "%s", "*BROADCAST");
  } else {
    FormatText(result.text, sizeof result.text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1],
               address[2], address[3], address[4], address[5]);
  }
  return result;
}

}  // namespace zv::decoder

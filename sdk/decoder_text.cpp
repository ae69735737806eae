/*
 * Formats and copies text into fixed-size buffers and turns frame bytes, bit pictures and
 * addresses into text. When a result is too long, the cut never leaves a partial UTF-8 character
 * at its end. FormatTextV tries FormatCommonConversions first and falls back to vsnprintf.
 * FormatTextV and CopyPlainText both pass a cut result to TrimIncompleteCharacter. CopyFrameText
 * instead checks each sequence itself and stops before one that would not fit.
 */
#include "sdk/decoder_text.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "sdk/common_format.h"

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
  // Steps back over at most three continuation bytes to the byte that should open the last
  // sequence, and drops that sequence if it needs more bytes than remain. For a text ending in E2
  // 82, lead stops at the E2, which needs 3 bytes where only 2 remain, so the E2 becomes the NUL.
  size_t lead = length;
  while (lead > 0 && length - lead < 3 && IsContinuationByte(text[lead - 1])) --lead;
  // A text made only of continuation bytes, or an empty one, is left as it is.
  if (lead == 0) return;
  --lead;  // the byte that should open the last sequence
  // A run of continuation bytes with no lead byte within reach is left alone.
  if (IsContinuationByte(text[lead])) return;
  if (lead + SequenceLength(text[lead]) > length) text[lead] = '\0';
}

}  // namespace

void FormatTextV(char* buffer, size_t size, const char* format, va_list arguments) {
  size_t written = 0;
  if (!FormatCommonConversions(buffer, size, format, arguments, &written)) {
    int result = std::vsnprintf(buffer, size, format, arguments);
    // On an encoding error vsnprintf returns a negative count, and the buffer is left empty.
    if (result < 0) {
      buffer[0] = '\0';
      return;
    }
    written = static_cast<size_t>(result);
  }
  // A count of size or more means only size - 1 bytes were kept, so a character may have been
  // split at the end.
  if (written >= size) TrimIncompleteCharacter(buffer, size - 1);
}

void CopyPlainText(char* buffer, size_t size, const char* text) {
  size_t length = std::strlen(text);
  // One byte is kept for the NUL, which is why size must be above 0.
  size_t stored = std::min(length, size - 1);
  std::memcpy(buffer, text, stored);
  buffer[stored] = '\0';
  if (length >= size) TrimIncompleteCharacter(buffer, size - 1);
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
  // A first bit above the last shows only the last bit. BitString(5, 2, 0, 4) checks the range [0,
  // 0] and gives "1...". The zeroed array supplies the NUL after at most 32 characters.
  if (lastBit >= width) lastBit = width - 1;
  DWORD low = std::min(firstBit, lastBit);
  for (DWORD i = 0; i < width; ++i) {
    bool shown = i >= low && i <= lastBit;
    result.text[i] = shown ? static_cast<char>('0' + ((value >> i) & 1)) : '.';
  }
  return result;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Bytes of the sequence a lead byte of valid UTF-8 opens; 0 for bytes that open none.
DWORD ValidLeadLength(BYTE lead) {
  // C0 and C1 could only open overlong forms, and F5 and above would pass U+10FFFF, so these open
  // no sequence.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Length of the valid UTF-8 sequence at bytes[offset], or 0 when none starts there.
DWORD ValidSequenceLength(const FrameView& bytes, DWORD offset) {
  BYTE lead = bytes.U8(offset);
  // NUL counts as no sequence, so it is replaced like a stray byte.
  if (lead < 0x80) return lead == 0 ? 0 : 1;
  DWORD length = ValidLeadLength(lead);
  // A sequence the view cannot hold whole is invalid, and only its lead byte is replaced.
  if (length == 0 || !bytes.Has(offset + length)) return 0;
  BYTE second = bytes.U8(offset + 1);
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  BYTE low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  BYTE high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  // This starts at 2 because the range check above already proved the second byte is a
  // continuation byte.
  for (DWORD i = 2; i < length; ++i) {
    if ((bytes.U8(offset + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

void CopyFrameText(char* buffer, size_t size, const FrameView& bytes) {
  size_t used = 0;
  for (DWORD offset = 0; offset < bytes.Length();) {
    DWORD length = ValidSequenceLength(bytes, offset);
    size_t needed = length == 0 ? sizeof kReplacement - 1 : length;
    // The loop stops at the first character that does not fit. With size 4 and bytes 41 FF, "A"
    // takes 1 byte, and U+FFFD would need 3 more against room for 3 in all, so the text is "A".
    if (used + needed > size - 1) break;
    if (length == 0) {
      std::memcpy(buffer + used, kReplacement, needed);
      offset += 1;
    } else {
      bytes.Copy(offset, buffer + used, length);
      offset += length;
    }
    used += needed;
  }
  buffer[used] = '\0';
}

namespace {

// Writes two upper-case digits, high nibble first, and returns the next free place.
char* PutHexByte(char* out, BYTE value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  *out++ = kDigits[value >> 4];
  *out++ = kDigits[value & 0xF];
  return out;
}

}  // namespace

FixedText<18> HardwareAddressText(const BYTE (&address)[6]) {
  FixedText<18> result;
  if (std::all_of(std::begin(address), std::end(address), [](BYTE b) { return b == 0xFF; })) {
    std::memcpy(result.text, "*BROADCAST", sizeof "*BROADCAST");
    return result;
  }
  // Six bytes give 12 digits and 5 colons, 17 characters in all, and the zeroed text ends them.
  char* out = PutHexByte(result.text, address[0]);
  for (size_t i = 1; i < std::size(address); ++i) {
    *out++ = ':';
    out = PutHexByte(out, address[i]);
  }
  return result;
}

FixedText<46> Ipv6AddressText(const BYTE (&address)[16]) {
  FixedText<46> result;
  // On failure inet_ntop returns null, and the text is left empty.
  if (inet_ntop(AF_INET6, address, result.text, sizeof result.text) == nullptr) result.text[0] = '\0';
  return result;
}

}  // namespace zv::decoder

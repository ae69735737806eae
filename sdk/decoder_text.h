// Text helpers of the decoders: printf-style formatting into fixed buffers (cut at a UTF-8
// character boundary), the flag picture BitString and the hardware address text.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "sdk/frame_view.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

// Formats into buffer[0..size) with vsnprintf; a text that does not fit is cut at the last
// whole UTF-8 character. size must be > 0.
void FormatText(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void FormatTextV(char* buffer, size_t size, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// text as FormatText(buffer, size, "%s", text) writes it, without a format to walk.
void CopyPlainText(char* buffer, size_t size, const char* text);

// A small text returned by value: use .c_str() as a "%s" argument.
template <size_t N>
struct FixedText {
  char text[N] = {};
  const char* c_str() const { return text; }
};

// `width` characters (at most 32): character i, counted from the left from 0, is the digit
// of bit i of value (bit 0 the least significant) when i lies in [min(first, last), last],
// else ".". A last bit at or beyond the width becomes width - 1.
// BitString(0x20, 5, 5, 8) is ".....1..".
FixedText<33> BitString(DWORD value, DWORD firstBit, DWORD lastBit, DWORD width);

// The bytes as text in buffer[0..size): valid UTF-8 sequences are kept, every NUL and
// every byte that does not begin a valid sequence becomes U+FFFD; a text that does not
// fit is cut at a character boundary. size must be > 0.
void CopyFrameText(char* buffer, size_t size, const FrameView& bytes);

namespace detail {
// The decimal digits of a byte value at out; the place after them.
inline char* PutDecimalByte(char* out, unsigned value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}
}  // namespace detail

// Dotted text of an IPv4 address; the first octet is the most significant byte of the
// value (as FrameView::U32 reads it). Inline: built in the caller's storage, not handed
// back through registers a byte at a time.
inline FixedText<16> IpAddressText(DWORD address) {
  FixedText<16> result;
  char* out = detail::PutDecimalByte(result.text, address >> 24);
  for (int shift = 16; shift >= 0; shift -= 8) {
    *out++ = '.';
    out = detail::PutDecimalByte(out, (address >> shift) & 0xFF);
  }
  return result;
}

// The text of an IPv6 address as RFC 5952 recommends (lower case, the longest run of zero
// groups shortened to "::"), as the C library's inet_ntop writes it.
FixedText<46> Ipv6AddressText(const BYTE (&address)[16]);

// "*BROADCAST" when all six bytes are 0xFF, else "%02X:%02X:%02X:%02X:%02X:%02X".
FixedText<18> HardwareAddressText(const BYTE (&address)[6]);

}  // namespace zv::decoder

// Copying text into fixed-size character fields: always NUL-terminated, and cut at a
// UTF-8 character boundary when it does not fit.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Length of the longest prefix of text, at most limit bytes, that ends on a UTF-8
// character boundary.
inline size_t Utf8PrefixLength(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t length = limit;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

// Copies text into field[0..fieldSize) with its terminating NUL; fieldSize must be > 0.
inline void CopyTextField(char* field, size_t fieldSize, std::string_view text) {
  size_t length = Utf8PrefixLength(text, fieldSize - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

template <size_t N>
inline void CopyTextField(char (&field)[N], std::string_view text) {
  CopyTextField(field, N, text);
}

// The text held in a fixed field that may lack its NUL (read from a file or a frame).
template <size_t N>
inline std::string_view BoundedText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

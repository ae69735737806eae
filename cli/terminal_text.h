// Texts that come from captured frames (summaries, field texts) may hold control
// characters; before zvcli prints them, C0 control bytes and DEL become ".", so a frame
// can neither move the cursor nor send escape sequences to the user's terminal.
#pragma once

#include <cstddef>
#include <string>

inline bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Every control byte of text[0..length) becomes ".".
inline void ReplaceControlBytes(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {  // every byte stored back, so that the loop vectorises
    text[i] = IsControlByte(static_cast<unsigned char>(text[i])) ? '.' : text[i];
  }
}

// The same for a multi-line text whose own line ends ("\r\n") are kept.
inline void ReplaceControlBytesKeepingLineEnds(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (IsControlByte(c)) text[i] = '.';
  }
}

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

// The same for a multi-line text whose own line ends ("\r\n") become "\n", as text on
// standard output ends its lines here.
inline void ReplaceControlBytesWithLfLineEnds(std::string& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      text[out++] = '\n';
      ++i;
    } else {
      text[out++] = IsControlByte(c) ? '.' : text[i];
    }
  }
  text.resize(out);
}

// Lines of the text protocols HTTP and FTP: a line ends at LF, a CR right before the LF
// belonging to its line end (RFC 9112 section 2.2 accepts a bare LF).
#pragma once

#include "sdk/decoder.h"

namespace zv::webdecode {

struct TextLine {
  DWORD start;
  DWORD length;     // the line's characters, its line end left out
  DWORD endLength;  // 0 (the bytes ended first), 1 (LF) or 2 (CR LF)

  DWORD Next() const { return start + length + endLength; }
  decoder::FieldExtent Extent() const { return decoder::Bytes(start, length + endLength); }
};

TextLine LineAt(const decoder::FrameView& bytes, DWORD start);

// At most this many bytes of a line are shown in a node or the summary.
constexpr DWORD kLineBytesShown = 256;

// The line's characters (at most kLineBytesShown of them) as valid UTF-8 text.
struct LineText {
  char text[3 * kLineBytesShown + 1];
  const char* c_str() const { return text; }
};
LineText TextOf(const decoder::FrameView& bytes, DWORD start, DWORD length);

// The bytes of the line up to the first space after `from` (or its end).
DWORD WordLength(const decoder::FrameView& bytes, const TextLine& line, DWORD from);

}  // namespace zv::webdecode

/*
 * Splits frame bytes into LF-ended lines, copies at most kLineBytesShown bytes of a span as
 * display text, and measures a space-ended word within a line.
 */
#include "decoders/webdecode/text_lines.h"

#include <algorithm>

namespace zv::webdecode {

using namespace zv::decoder;

// The scan stops at LF or at the end of the bytes; with no LF, endLength stays 0. For "AB\r\n" at
// 0, end is 3, length 3 becomes 2 and endLength becomes 2, so Next() is 4.
TextLine LineAt(const FrameView& bytes, DWORD start) {
  DWORD end = start;
  while (end < bytes.Length() && bytes.U8(end) != '\n') ++end;
  TextLine line{start, end - start, 0};
  if (end == bytes.Length()) return line;
  line.endLength = 1;
  if (line.length != 0 && bytes.U8(end - 1) == '\r') {
    --line.length;
    ++line.endLength;
  }
  return line;
}

LineText TextOf(const FrameView& bytes, DWORD start, DWORD length) {
  LineText shown;
  CopyFrameText(shown.text, sizeof shown.text, bytes.Slice(start, std::min(length, kLineBytesShown)));
  return shown;
}

// Stops at a space or at the line's last character, never reading into its line end.
DWORD WordLength(const FrameView& bytes, const TextLine& line, DWORD from) {
  DWORD end = from;
  while (end < line.start + line.length && bytes.U8(end) != ' ') ++end;
  return end - from;
}

}  // namespace zv::webdecode

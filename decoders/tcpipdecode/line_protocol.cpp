#include "decoders/tcpipdecode/line_protocol.h"

#include <algorithm>

namespace zv::tcpipdecode {

using namespace zv::decoder;

namespace {

constexpr DWORD kSummaryBytes = 64;
constexpr DWORD kLineBytesShown = 128;

bool IsLineEnd(BYTE c) { return c == '\r' || c == '\n'; }

// Offset of the first `wanted` byte among the first `count` bytes, or count.
DWORD Find(const FrameView& bytes, DWORD count, BYTE wanted) {
  for (DWORD i = 0; i < count; ++i) {
    if (bytes.U8(i) == wanted) return i;
  }
  return count;
}

// The first line: at most 64 bytes, cut at the first CR, or at the first LF when there is no CR.
DWORD FirstLineLength(const FrameView& message) {
  DWORD count = std::min(message.Length(), kSummaryBytes);
  DWORD carriageReturn = Find(message, count, '\r');
  return carriageReturn < count ? carriageReturn : Find(message, count, '\n');
}

struct Line {
  DWORD start;
  DWORD length;     // the line's characters
  DWORD endLength;  // its line end: 0, 1 or 2 bytes
};

// The line starting at `start`: it ends at CR or LF, and one more CR or LF right after
// belongs to the same line end.
Line LineAt(const FrameView& message, DWORD start) {
  DWORD end = start;
  while (end < message.Length() && !IsLineEnd(message.U8(end))) ++end;
  Line line{start, end - start, 0};
  if (end < message.Length()) ++line.endLength;
  if (end + 1 < message.Length() && IsLineEnd(message.U8(end + 1))) ++line.endLength;
  return line;
}

void TabsToSpaces(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\t') *text = ' ';
  }
}

}  // namespace

int AnalyzeLineProtocol(const LineProtocol& line, const LayerInput& input) {
  if (input.bytes.Length() == 0) return PS_INVALID_PACKET;
  auto* context = NewContext<LineProtocolContext>();
  if (context == nullptr) return PS_INSUFFICIENT_MEMORY;
  context->message = input.bytes;
  return AcceptLayer(line.protocol, context, input, input.bytes.Length(), nullptr);
}

void SummarizeLineProtocol(const LineProtocol& line, const LineProtocolContext& context, SummaryTexts& texts) {
  FixedText<3 * kSummaryBytes + 1> first;
  CopyFrameText(first.text, sizeof first.text, context.message.Slice(0, FirstLineLength(context.message)));
  texts.Summary("%s: %s", line.name, first.c_str());
  texts.Protocol("%s", line.name);
}

void DescribeLineProtocol(const LineProtocol& line, const LineProtocolContext& context, FieldTree& tree) {
  const FrameView& message = context.message;
  FieldNode* top = tree.Top(Bytes(0, message.Length()), "%s", line.banner);
  for (DWORD start = 0; start < message.Length();) {
    Line current = LineAt(message, start);
    FixedText<3 * kLineBytesShown + 1> text;
    CopyFrameText(text.text, sizeof text.text, message.Slice(start, std::min(current.length, kLineBytesShown)));
    TabsToSpaces(text.text);
    tree.Add(top, Bytes(start, current.length + current.endLength), "Line:", "%s", text.c_str());
    start += current.length + current.endLength;
  }
}

}  // namespace zv::tcpipdecode

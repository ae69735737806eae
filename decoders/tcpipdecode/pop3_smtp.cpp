// POP3 (RFC 1939) and SMTP (RFC 5321, formerly RFC 821): "POP3" and "SMTP", the mail
// retrieval and mail transfer commands and replies, bound to ports 110 and 25 by TCP and
// UDP. Both are decoded as text lines: the summary shows the first line, the field tree
// one node per line.
#include <algorithm>

#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

using namespace zv::decoder;

Protocol gPop3{"POP3", "Post Office Protocol - Version 3(POP3)", "POP3"};
Protocol gSmtp{"SMTP", "Simple Mail Transfer(SMTP)", "SMTP"};

namespace {

struct LineProtocol {
  Protocol& protocol;
  const char* name;    // "POP3": the summary's prefix and protocol text
  const char* banner;  // the top node's text
};

const LineProtocol kPop3Lines{gPop3, "POP3", "----- Post Office Protocol Ver 3.0(POP3) -----"};
const LineProtocol kSmtpLines{gSmtp, "SMTP", "----- Simple Mail Transfer -----"};

struct LineProtocolContext {
  LayerContext layer;
  FrameView message;  // the payload, within the frame being analysed
};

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

// An empty payload is refused; the whole payload is this layer's header.
int AnalyzeLineProtocol(const LineProtocol& line, const LayerInput& input) {
  if (input.bytes.Length() == 0) return PS_INVALID_PACKET;
  auto* context = NewContext<LineProtocolContext>();
  if (context == nullptr) return PS_INSUFFICIENT_MEMORY;
  context->message = input.bytes;
  return AcceptLayer(line.protocol, context, input, input.bytes.Length(), nullptr);
}

// Summary: the first line, at most 64 bytes.
void SummarizeLineProtocol(const LineProtocol& line, const LineProtocolContext& context, SummaryTexts& texts) {
  FixedText<3 * kSummaryBytes + 1> first;
  CopyFrameText(first.text, sizeof first.text, context.message.Slice(0, FirstLineLength(context.message)));
  texts.Summary("%s: %s", line.name, first.c_str());
  texts.Protocol("%s", line.name);
}

// Field tree: one "Line:" node per line.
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

// The entry points of one line protocol.
template <const LineProtocol& kLine>
struct LineProtocolEntries {
  static int Bind() { return 0; }
  static int Analyze(const LayerInput& input) { return AnalyzeLineProtocol(kLine, input); }
  static void Summarize(const LineProtocolContext& context, SummaryTexts& texts) {
    SummarizeLineProtocol(kLine, context, texts);
  }
  static void Describe(const LineProtocolContext& context, FieldTree& tree) {
    DescribeLineProtocol(kLine, context, tree);
  }
  // PA_QUERY_SUMMARY and PA_QUERY_FIELD_TREE; PS_UNSUPPORTED_QUERY for every other code.
  static int Answer(const Query& query) {
    switch (query.code) {
      case PA_QUERY_SUMMARY: return AnswerSummary(query, kLine.protocol, Summarize);
      case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, kLine.protocol, Describe);
      default: return PS_UNSUPPORTED_QUERY;
    }
  }
  static int Register() {
    return decoder::Register(kLine.protocol, {Bind, AnalyzeEntry<Analyze>, FreeContextEntry<LineProtocolContext>,
                                              QueryEntry<Answer>});
  }
};

}  // namespace

int RegisterPop3() { return LineProtocolEntries<kPop3Lines>::Register(); }
int RegisterSmtp() { return LineProtocolEntries<kSmtpLines>::Register(); }

}  // namespace zv::tcpipdecode

// FTP (RFC 959): "FTP", the commands and replies of the control connection, one node per
// line with its command and argument or its reply code and text (a reply of several lines,
// RFC 959 section 4.2, shows the code on its first and last line); and "FTP-DATA", the
// bytes of a data connection, counted.
#include <cstdlib>

#include "decoders/webdecode/text_lines.h"
#include "decoders/webdecode/webdecode.h"

namespace zv::webdecode {

using namespace zv::decoder;

Protocol gFtp{"FTP", "File Transfer Protocol(FTP)", "FTP"};
Protocol gFtpData{"FTP-DATA", "File Transfer Protocol Data(FTP-DATA)", "FTP-DATA"};

namespace {

struct FtpContext {
  LayerContext layer;
  FrameView message;  // the payload, within the frame being analysed
};

constexpr FieldKey kFtpKey{"ftp", ZV_FIELD_PROTOCOL, "File Transfer Protocol", nullptr};
constexpr FieldKey kCommandKey{"ftp.request.command", ZV_FIELD_TEXT, "Request Command", nullptr};
constexpr FieldKey kRequestArgKey{"ftp.request.arg", ZV_FIELD_TEXT, "Request Argument", nullptr};
constexpr FieldKey kCodeKey{"ftp.response.code", ZV_FIELD_UNSIGNED, "Response Code", nullptr};
constexpr FieldKey kResponseArgKey{"ftp.response.arg", ZV_FIELD_TEXT, "Response Argument", nullptr};
constexpr const FieldKey* kFtpKeys[] = {&kFtpKey, &kCommandKey, &kRequestArgKey, &kCodeKey, &kResponseArgKey,
                                        nullptr};

int BindNothing() { return 0; }

bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }

// A reply line starts with three digits and a space or a hyphen (or ends after them).
bool IsReplyLine(const FrameView& bytes, const TextLine& line) {
  DWORD at = line.start;
  if (line.length < 3 || !IsDigit(bytes.U8(at)) || !IsDigit(bytes.U8(at + 1)) || !IsDigit(bytes.U8(at + 2))) {
    return false;
  }
  return line.length == 3 || bytes.U8(at + 3) == ' ' || bytes.U8(at + 3) == '-';
}

int AnalyzeFtp(const LayerInput& input) {
  auto* ftp = NewContext<FtpContext>();
  if (ftp == nullptr) return PS_INSUFFICIENT_MEMORY;
  ftp->message = input.bytes;
  return AcceptLayer(gFtp, ftp, input, input.bytes.Length(), nullptr);
}

void SummarizeFtp(const FtpContext& ftp, SummaryTexts& texts) {
  TextLine first = LineAt(ftp.message, 0);
  texts.Summary("FTP: %s", TextOf(ftp.message, 0, first.length).c_str());
  texts.Protocol("FTP");
}

// The line's first word and the rest after one space, as two nodes below the line's.
void DescribeLineParts(const FrameView& message, const TextLine& line, bool reply, FieldTree& tree,
                       FieldNode* node) {
  DWORD word = reply ? 3 : WordLength(message, line, line.start);
  const char* first = reply ? "Response Code" : "Request Command";
  const char* rest = reply ? "Response Argument" : "Request Argument";
  LineText firstText = TextOf(message, line.start, word);
  FieldNode* firstNode = tree.Add(node, Bytes(line.start, word), first, "%s = %s", first, firstText.c_str());
  if (reply) SetKey(firstNode, kCodeKey, static_cast<uint64_t>(std::strtoul(firstText.c_str(), nullptr, 10)));
  else SetTextKey(firstNode, kCommandKey, firstText.c_str());
  if (word + 1 >= line.length) return;
  DWORD at = line.start + word + 1;
  DWORD length = line.length - word - 1;
  LineText restText = TextOf(message, at, length);
  SetTextKey(tree.Add(node, Bytes(at, length), rest, "%s = %s", rest, restText.c_str()),
             reply ? kResponseArgKey : kRequestArgKey, restText.c_str());
}

void DescribeFtp(const FtpContext& ftp, FieldTree& tree) {
  const FrameView& message = ftp.message;
  TextLine first = LineAt(message, 0);
  FieldNode* top = tree.Top(tree.Header(), "FTP: %s", TextOf(message, 0, first.length).c_str());
  SetKey(top, kFtpKey);
  bool replies = IsReplyLine(message, first);
  for (DWORD at = 0; at < message.Length();) {
    TextLine line = LineAt(message, at);
    at = line.Next();
    bool reply = IsReplyLine(message, line);
    FieldNode* node = tree.Add(top, line.Extent(), reply ? "Response" : replies ? "Response Text" : "Request", "%s",
                               TextOf(message, line.start, line.length).c_str());
    if (reply || !replies) DescribeLineParts(message, line, reply, tree, node);
  }
}

int AnswerFtp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gFtp, SummarizeFtp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gFtp, DescribeFtp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kFtpKeys);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

// FTP-DATA: the bytes of a data connection, whatever the file holds.
struct FtpDataContext {
  LayerContext layer;
};

int AnalyzeFtpData(const LayerInput& input) {
  auto* data = NewContext<FtpDataContext>();
  if (data == nullptr) return PS_INSUFFICIENT_MEMORY;
  return AcceptLayer(gFtpData, data, input, input.bytes.Length(), nullptr);
}

void SummarizeFtpData(const FtpDataContext& data, SummaryTexts& texts) {
  texts.Summary("FTP-DATA: %u bytes", data.layer.length);
  texts.Protocol("FTP-DATA");
}

void DescribeFtpData(const FtpDataContext& data, FieldTree& tree) {
  tree.Top(tree.Header(), "FTP-DATA: %u bytes", data.layer.length);
}

int AnswerFtpData(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gFtpData, SummarizeFtpData);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gFtpData, DescribeFtpData);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

int RegisterFtp() {
  return Register(gFtp, {BindNothing, AnalyzeEntry<AnalyzeFtp>, FreeContextEntry<FtpContext>, QueryEntry<AnswerFtp>});
}

int RegisterFtpData() {
  return Register(gFtpData, {BindNothing, AnalyzeEntry<AnalyzeFtpData>, FreeContextEntry<FtpDataContext>,
                             QueryEntry<AnswerFtpData>});
}

}  // namespace zv::webdecode

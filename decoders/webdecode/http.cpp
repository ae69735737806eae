// HTTP/1.x (RFC 9112 message syntax, RFC 9110 methods and status codes): "HTTP", the
// request or status line and the header fields of a message that starts in the segment;
// the body is counted, not decoded. A segment that does not start a message (the rest of
// a body, a header cut by the sender) is left to TCP, which shows it as data.
#include <cstdlib>
#include <cstring>

#include "decoders/webdecode/text_lines.h"
#include "decoders/webdecode/webdecode.h"

namespace zv::webdecode {

using namespace zv::decoder;

Protocol gHttp{"HTTP", "Hypertext Transfer Protocol(HTTP)", "HTTP"};

namespace {

constexpr WORD kAlternatePort = 8080;
constexpr DWORD kLongestMethod = 16;

struct HttpContext {
  LayerContext layer;
  FrameView message;  // the payload, within the frame being analysed
  TextLine startLine;
  BYTE response;       // 1 for a status line, 0 for a request line
  BYTE headersEnded;   // 1 when the empty line after the header fields was seen
};

constexpr FieldKey kHttpKey{"http", ZV_FIELD_PROTOCOL, "Hypertext Transfer Protocol", nullptr};
constexpr FieldKey kMethodKey{"http.request.method", ZV_FIELD_TEXT, "Request Method", nullptr};
constexpr FieldKey kUriKey{"http.request.uri", ZV_FIELD_TEXT, "Request URI", nullptr};
constexpr FieldKey kRequestVersionKey{"http.request.version", ZV_FIELD_TEXT, "Request Version", nullptr};
constexpr FieldKey kResponseVersionKey{"http.response.version", ZV_FIELD_TEXT, "Response Version", nullptr};
constexpr FieldKey kCodeKey{"http.response.code", ZV_FIELD_UNSIGNED, "Status Code", nullptr};
constexpr FieldKey kPhraseKey{"http.response.phrase", ZV_FIELD_TEXT, "Response Phrase", nullptr};
constexpr FieldKey kHostKey{"http.host", ZV_FIELD_TEXT, "Host header", nullptr};
constexpr FieldKey kUserAgentKey{"http.user_agent", ZV_FIELD_TEXT, "User-Agent header", nullptr};
constexpr FieldKey kContentTypeKey{"http.content_type", ZV_FIELD_TEXT, "Content-Type header", nullptr};
constexpr FieldKey kContentLengthKey{"http.content_length_header", ZV_FIELD_UNSIGNED, "Content-Length header",
                                     nullptr};
constexpr const FieldKey* kHttpKeys[] = {&kHttpKey,        &kMethodKey,    &kUriKey,         &kRequestVersionKey,
                                         &kResponseVersionKey, &kCodeKey,  &kPhraseKey,      &kHostKey,
                                         &kUserAgentKey,   &kContentTypeKey, &kContentLengthKey, nullptr};

// The keys of the headers that have one, by name (compared without case, RFC 9110 5.1).
struct HeaderKey {
  const char* name;
  const FieldKey* key;
};
constexpr HeaderKey kHeaderKeys[] = {{"host", &kHostKey},
                                     {"user-agent", &kUserAgentKey},
                                     {"content-type", &kContentTypeKey},
                                     {"content-length", &kContentLengthKey}};

// Asks TCP to hand port 8080 to HTTP as well (port 80 TCP binds by name).
int BindHttp() {
  PROTOCOL_HANDLE tcp = FindProtocol("TCP");
  if (tcp == nullptr) return 0;
  ZV_BIND_PORT_REQUEST request{kAlternatePort, 0, "HTTP"};
  DWORD used = 0;
  tcp->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
  return 0;
}

bool StartsWith(const FrameView& bytes, DWORD at, const char* text) {
  DWORD length = static_cast<DWORD>(std::strlen(text));
  if (!bytes.Has(at + length)) return false;
  for (DWORD i = 0; i < length; ++i) {
    if (bytes.U8(at + i) != static_cast<BYTE>(text[i])) return false;
  }
  return true;
}

bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }

// "HTTP/" digit "." digit at `at`.
bool IsVersion(const FrameView& bytes, DWORD at) {
  return StartsWith(bytes, at, "HTTP/") && IsDigit(bytes.U8(at + 5)) && bytes.U8(at + 6) == '.' &&
         IsDigit(bytes.U8(at + 7));
}

// "HTTP/1.1 200 ...": the version, a space and three digits.
bool IsStatusLine(const FrameView& bytes, const TextLine& line) {
  return line.length >= 12 && IsVersion(bytes, 0) && bytes.U8(8) == ' ' && IsDigit(bytes.U8(9)) &&
         IsDigit(bytes.U8(10)) && IsDigit(bytes.U8(11));
}

// "GET /path HTTP/1.1": a method of capital letters, a target and the version at the end;
// a line the segment cut before its end needs a method RFC 9110 or RFC 5789 defines.
bool IsRequestLine(const FrameView& bytes, const TextLine& line) {
  DWORD method = WordLength(bytes, line, 0);
  if (method == 0 || method > kLongestMethod || method >= line.length) return false;
  for (DWORD i = 0; i < method; ++i) {
    BYTE c = bytes.U8(i);
    if ((c < 'A' || c > 'Z') && c != '-') return false;
  }
  if (line.endLength != 0) return line.length >= method + 10 && IsVersion(bytes, line.length - 8);
  static const char* const kMethods[] = {"GET ", "HEAD ", "POST ", "PUT ", "DELETE ",
                                         "CONNECT ", "OPTIONS ", "TRACE ", "PATCH "};
  for (const char* known : kMethods) {
    if (StartsWith(bytes, 0, known)) return true;
  }
  return false;
}

int AnalyzeHttp(const LayerInput& input) {
  const FrameView& message = input.bytes;
  TextLine first = LineAt(message, 0);
  bool response = IsStatusLine(message, first);
  if (!response && !IsRequestLine(message, first)) return PS_FAILURE;  // not the start of a message
  auto* http = NewContext<HttpContext>();
  if (http == nullptr) return PS_INSUFFICIENT_MEMORY;
  http->message = message;
  http->startLine = first;
  http->response = response ? 1 : 0;
  DWORD end = first.Next();
  while (end < message.Length()) {
    TextLine line = LineAt(message, end);
    end = line.Next();
    if (line.length == 0 && line.endLength != 0) {
      http->headersEnded = 1;
      break;
    }
  }
  return AcceptLayer(gHttp, http, input, end, nullptr);
}

void SummarizeHttp(const HttpContext& http, SummaryTexts& texts) {
  texts.Summary("HTTP: %s", TextOf(http.message, 0, http.startLine.length).c_str());
  texts.Protocol("HTTP");
}

// The three parts of the start line, split at its first two spaces.
void DescribeStartLine(const HttpContext& http, FieldTree& tree, FieldNode* top) {
  const FrameView& message = http.message;
  const TextLine& line = http.startLine;
  FieldNode* node = tree.Add(top, line.Extent(), http.response ? "Status Line" : "Request Line", "%s: %s",
                             http.response ? "Status Line" : "Request Line", TextOf(message, 0, line.length).c_str());
  static const char* const kRequestParts[3] = {"Request Method", "Request URI", "Request Version"};
  static const char* const kResponseParts[3] = {"Response Version", "Status Code", "Response Phrase"};
  static const FieldKey* const kRequestKeys[3] = {&kMethodKey, &kUriKey, &kRequestVersionKey};
  static const FieldKey* const kResponseKeys[3] = {&kResponseVersionKey, &kCodeKey, &kPhraseKey};
  const char* const* parts = http.response ? kResponseParts : kRequestParts;
  const FieldKey* const* keys = http.response ? kResponseKeys : kRequestKeys;
  DWORD at = 0;
  for (int part = 0; part < 3 && at <= line.length; ++part) {
    DWORD length = part == 2 ? line.length - at : WordLength(message, line, at);
    LineText value = TextOf(message, at, length);
    FieldNode* field = tree.Add(node, Bytes(at, length), parts[part], "%s = %s", parts[part], value.c_str());
    if (keys[part] == &kCodeKey) SetKey(field, kCodeKey, static_cast<uint64_t>(std::strtoul(value.c_str(), nullptr, 10)));
    else SetTextKey(field, *keys[part], value.c_str());
    at += length + 1;
  }
}

// The key of a header that has one: its value after the colon and the spaces after it.
void KeyHeader(const FrameView& message, const TextLine& line, DWORD nameLength, FieldNode* header) {
  for (const HeaderKey& known : kHeaderKeys) {
    DWORD length = static_cast<DWORD>(std::strlen(known.name));
    if (length != nameLength) continue;
    bool same = true;
    for (DWORD i = 0; i < length && same; ++i) {
      BYTE c = message.U8(line.start + i);
      same = (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) == static_cast<BYTE>(known.name[i]);
    }
    if (!same) continue;
    DWORD at = line.start + nameLength + 1;
    while (at < line.start + line.length && message.U8(at) == ' ') ++at;
    LineText value = TextOf(message, at, line.start + line.length - at);
    if (known.key == &kContentLengthKey) {
      SetKey(header, kContentLengthKey, static_cast<uint64_t>(std::strtoull(value.c_str(), nullptr, 10)));
    } else {
      SetTextKey(header, *known.key, value.c_str());
    }
    return;
  }
}

void DescribeHttp(const HttpContext& http, FieldTree& tree) {
  const FrameView& message = http.message;
  FieldNode* top = tree.Top(tree.Header(), "HTTP: %s", TextOf(message, 0, http.startLine.length).c_str());
  SetKey(top, kHttpKey);
  DescribeStartLine(http, tree, top);
  for (DWORD at = http.startLine.Next(); at < http.layer.headerLength;) {
    TextLine line = LineAt(message, at);
    at = line.Next();
    if (line.length == 0) break;
    DWORD nameLength = 0;
    while (nameLength < line.length && message.U8(line.start + nameLength) != ':') ++nameLength;
    LineText text = TextOf(message, line.start, line.length);
    FieldNode* header = tree.Add(top, line.Extent(), "Header", "%s", text.c_str());
    if (nameLength == line.length) {
      tree.Malformed(header, line.Extent(), "a header line without a colon");
    } else {
      KeyHeader(message, line, nameLength, header);
    }
  }
  if (http.headersEnded == 0) {
    tree.Add(top, Bytes(http.layer.headerLength, 0), "Header", "[The header continues in the next segment]");
  }
  if (tree.PayloadUndecoded()) {
    DWORD body = http.layer.PayloadLength();
    tree.Add(top, tree.Payload(), "Body", "Body: %u bytes", body);
  }
}

int AnswerHttp(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gHttp, SummarizeHttp);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gHttp, DescribeHttp);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, kHttpKeys);
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

int RegisterHttp() {
  return Register(gHttp, {BindHttp, AnalyzeEntry<AnalyzeHttp>, FreeContextEntry<HttpContext>, QueryEntry<AnswerHttp>});
}

}  // namespace zv::webdecode

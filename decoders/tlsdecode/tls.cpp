// TLS (RFC 8446, RFC 5246 and the earlier versions): "TLS", the records of a segment of
// TCP port 443 (RFC 8446 section 5.1) and, in handshake records, the messages (section 4)
// with the Client Hello's and Server Hello's bodies (tls_hello.cpp). A segment that does
// not start with a record header (the rest of a long record) is left to TCP. Handshake
// messages after the keys changed are encrypted and shown as such. The library's load
// entry is at the end.
#include <array>

#include "decoders/tlsdecode/tls_hello.h"
#include "decoders/tlsdecode/tls_names.h"

namespace zv::tlsdecode {

using namespace zv::decoder;

namespace {

Protocol gTls{"TLS", "Transport Layer Security(TLS)", "TLS"};

constexpr WORD kTlsPort = 443;
constexpr DWORD kRecordHeader = 5;
constexpr DWORD kHandshakeHeader = 4;
constexpr BYTE kChangeCipher = 20;
constexpr BYTE kAlert = 21;
constexpr BYTE kHandshake = 22;
constexpr BYTE kHeartbeat = 24;
constexpr DWORD kRecordsInSummary = 4;

constexpr FieldKey kTlsKey{"tls", ZV_FIELD_PROTOCOL, "Transport Layer Security", nullptr};
constexpr FieldKey kContentTypeKey{"tls.record.content_type", ZV_FIELD_UNSIGNED, "Record Content Type", nullptr};
constexpr FieldKey kRecordVersionKey{"tls.record.version", ZV_FIELD_UNSIGNED, "Record Version", nullptr};
constexpr FieldKey kRecordLengthKey{"tls.record.length", ZV_FIELD_UNSIGNED, "Record Length", nullptr};
constexpr FieldKey kHandshakeTypeKey{"tls.handshake.type", ZV_FIELD_UNSIGNED, "Handshake Type", nullptr};
constexpr FieldKey kAlertLevelKey{"tls.alert_message.level", ZV_FIELD_UNSIGNED, "Alert Level", nullptr};
constexpr FieldKey kAlertDescriptionKey{"tls.alert_message.desc", ZV_FIELD_UNSIGNED, "Alert Description", nullptr};

// The protocol's keys, then the hello messages' (the list answered for PA_QUERY_FIELD_KEYS).
const FieldKey* const* TlsKeys() {
  static const std::array<const FieldKey*, 16> keys = [] {
    std::array<const FieldKey*, 16> list{&kTlsKey,           &kContentTypeKey, &kRecordVersionKey,   &kRecordLengthKey,
                                         &kHandshakeTypeKey, &kAlertLevelKey,  &kAlertDescriptionKey};
    size_t count = 7;
    for (const FieldKey* const* key = kHelloKeys; *key != nullptr && count + 1 < list.size(); ++key) {
      list[count++] = *key;
    }
    return list;  // the rest stays empty: the end of the list
  }();
  return keys.data();
}

struct TlsContext {
  LayerContext layer;
  FrameView segment;  // the payload, within the frame being analysed
};

int BindTls() {
  PROTOCOL_HANDLE tcp = FindProtocol("TCP");
  if (tcp == nullptr) return 0;
  ZV_BIND_PORT_REQUEST request{kTlsPort, 0, "TLS"};
  DWORD used = 0;
  tcp->QueryHandler(nullptr, PA_QUERY_BIND_PORT, &request, sizeof request, nullptr, 0, &used);
  return 0;
}

// A record header: a known content type and a version 3.x (SSL 3.0 to TLS 1.3).
bool IsRecordHeader(const FrameView& bytes, DWORD at) {
  BYTE type = bytes.U8(at);
  return bytes.Has(at + kRecordHeader) && type >= kChangeCipher && type <= kHeartbeat && bytes.U8(at + 1) == 3 &&
         bytes.U8(at + 2) <= 4;
}

int AnalyzeTls(const LayerInput& input) {
  if (!IsRecordHeader(input.bytes, 0)) return PS_FAILURE;  // not the start of a record
  auto* tls = NewContext<TlsContext>();
  if (tls == nullptr) return PS_INSUFFICIENT_MEMORY;
  tls->segment = input.bytes;
  return AcceptLayer(gTls, tls, input, input.bytes.Length(), nullptr);
}

struct Record {
  DWORD at;       // its header's first byte in the segment
  BYTE type;
  WORD version;
  DWORD length;   // as its header says
  FrameView body; // the part of it in this segment
  bool whole;     // all of it is in this segment
};

// Calls visit(record) for each record that starts in the segment, in order; stops after
// one that the segment cuts or a header that is not one.
template <typename Visit>
void WalkRecords(const FrameView& segment, Visit visit) {
  for (DWORD at = 0; IsRecordHeader(segment, at);) {
    DWORD length = segment.U16(at + 3);
    Record record{at, segment.U8(at), segment.U16(at + 1), length, segment.Slice(at + kRecordHeader, length),
                  segment.Has(at + kRecordHeader + length)};
    visit(record);
    if (!record.whole) return;
    at += kRecordHeader + length;
  }
}

// A handshake record holds plain messages when the first one's type is known and its
// length fits the record; otherwise it was encrypted.
bool PlainHandshake(const Record& record) {
  const FrameView& body = record.body;
  return body.Has(kHandshakeHeader) && HandshakeTypeName(body.U8(0))[0] != '\0' &&
         (!record.whole || kHandshakeHeader + (body.U32(0) & 0xFFFFFF) <= record.length);
}

// Appends texts to a fixed buffer; what does not fit is dropped at a character boundary
// (the last character kept may go with it).
class TextBuilder {
 public:
  void Append(const char* text) {
    while (*text != '\0' && used_ + 1 < sizeof text_) text_[used_++] = *text++;
    if (*text != '\0') {
      while (used_ > 0 && (static_cast<BYTE>(text_[used_ - 1]) & 0xC0) == 0x80) --used_;
      if (used_ > 0 && (static_cast<BYTE>(text_[used_ - 1]) & 0x80) != 0) --used_;
    }
    text_[used_] = '\0';
  }
  const char* c_str() const { return text_; }

 private:
  char text_[ZV_SUMMARY_TEXT] = {};
  size_t used_ = 0;
};

// "Client Hello (SNI=example.com)", "Server Hello, TLS_AES_128_GCM_SHA256", "Application
// Data" ...: what one record holds.
void AppendRecordText(const Record& record, TextBuilder& text) {
  if (record.type != kHandshake) {
    text.Append(ContentTypeName(record.type));
    return;
  }
  if (!PlainHandshake(record)) {
    text.Append("Encrypted Handshake Message");
    return;
  }
  BYTE type = record.body.U8(0);
  text.Append(HandshakeTypeName(type));
  FrameView message = record.body.From(kHandshakeHeader);
  WORD suite = 0;
  if (type == kClientHello) {
    FixedText<256> name = ClientHelloServerName(message);
    if (name.text[0] != '\0') {
      text.Append(" (SNI=");
      text.Append(name.c_str());
      text.Append(")");
    }
  } else if (type == kServerHello && ServerHelloSuite(message, suite)) {
    text.Append(", ");
    text.Append(CipherSuiteName(suite));
  }
}

TextBuilder SegmentText(const FrameView& segment) {
  TextBuilder text;
  DWORD count = 0;
  WalkRecords(segment, [&](const Record& record) {
    if (++count > kRecordsInSummary) return;
    if (count > 1) text.Append(count == kRecordsInSummary ? ", ..." : ", ");
    if (count < kRecordsInSummary) AppendRecordText(record, text);
  });
  return text;
}

void SummarizeTls(const TlsContext& tls, SummaryTexts& texts) {
  texts.Summary("TLS: %s", SegmentText(tls.segment).c_str());
  texts.Protocol("TLS");
}

// The messages of a plain handshake record, each with its header and, for the hellos, body.
void DescribeHandshakes(const Record& record, FieldTree& tree, FieldNode* node) {
  const FrameView& body = record.body;
  for (DWORD at = 0; body.Has(at + kHandshakeHeader);) {
    BYTE type = body.U8(at);
    DWORD length = body.U32(at) & 0xFFFFFF;
    DWORD start = record.at + kRecordHeader + at;
    const char* name = HandshakeTypeName(type)[0] != '\0' ? HandshakeTypeName(type) : "Unknown";
    bool whole = body.Has(at + kHandshakeHeader + length);
    DWORD present = whole ? kHandshakeHeader + length : body.Length() - at;  // a split record ends here
    FieldNode* message = tree.Add(node, Bytes(start, present), "Handshake", "Handshake: %s, Length = %u", name, length);
    SetKey(tree.Add(message, Bytes(start, 1), "Handshake Type", "Handshake Type = %u(%s)", type, name),
           kHandshakeTypeKey, type);
    tree.Add(message, Bytes(start + 1, 3), "Length", "Length = %u", length);
    FrameView content = body.Slice(at + kHandshakeHeader, length);
    if (type == kClientHello) DescribeClientHello(content, start + kHandshakeHeader, whole, tree, message);
    if (type == kServerHello) DescribeServerHello(content, start + kHandshakeHeader, whole, tree, message);
    if (!whole) {
      if (record.whole) tree.Malformed(message, Bytes(start, body.Length() - at), "the message runs past its record");
      return;
    }
    at += kHandshakeHeader + length;
  }
}

void DescribeRecordBody(const Record& record, FieldTree& tree, FieldNode* node) {
  DWORD at = record.at + kRecordHeader;
  DWORD present = record.body.Length();
  if (record.type == kHandshake && PlainHandshake(record)) {
    DescribeHandshakes(record, tree, node);
  } else if (record.type == kHandshake) {
    tree.Add(node, Bytes(at, present), "Encrypted Handshake Message", "Encrypted Handshake Message: %u bytes",
             present);
  } else if (record.type == kAlert && record.length == 2 && present == 2) {
    BYTE level = record.body.U8(0);
    SetKey(tree.Add(node, Bytes(at, 1), "Alert Level", "Alert Level = %u(%s)", level,
                    level == 2 ? "fatal" : level == 1 ? "warning" : "unknown"),
           kAlertLevelKey, level);
    SetKey(tree.Add(node, Bytes(at + 1, 1), "Alert Description", "Alert Description = %u", record.body.U8(1)),
           kAlertDescriptionKey, record.body.U8(1));
  } else if (record.type == kChangeCipher) {
    tree.Add(node, Bytes(at, present), "Change Cipher Message", "Change Cipher Message");
  } else {
    tree.Add(node, Bytes(at, present), ContentTypeName(record.type), "%s: %u bytes", ContentTypeName(record.type),
             present);
  }
}

void DescribeTls(const TlsContext& tls, FieldTree& tree) {
  FieldNode* top = SetKey(tree.Top(tree.Header(), "TLS: %s", SegmentText(tls.segment).c_str()), kTlsKey);
  DWORD end = 0;
  WalkRecords(tls.segment, [&](const Record& record) {
    DWORD at = record.at;
    FieldNode* node = tree.Add(top, Bytes(at, kRecordHeader + record.body.Length()), "Record",
                               "TLS Record: %s, %s, Length = %u", ContentTypeName(record.type),
                               TlsVersionName(record.version), record.length);
    SetKey(tree.Add(node, Bytes(at, 1), "Content Type", "Content Type = %u(%s)", record.type,
                    ContentTypeName(record.type)),
           kContentTypeKey, record.type);
    SetKey(tree.Add(node, Bytes(at + 1, 2), "Version", "Version = %s (0x%04X)", TlsVersionName(record.version),
                    static_cast<DWORD>(record.version)),
           kRecordVersionKey, record.version);
    SetKey(tree.Add(node, Bytes(at + 3, 2), "Length", "Length = %u", record.length), kRecordLengthKey, record.length);
    DescribeRecordBody(record, tree, node);
    if (!record.whole) {
      tree.Add(node, Bytes(at + kRecordHeader + record.body.Length(), 0), "Continues",
               "[The record continues in the next segment: %u of %u bytes here]", record.body.Length(),
               record.length);
    }
    end = at + kRecordHeader + record.body.Length();
  });
  if (end < tls.segment.Length()) {
    DWORD rest = tls.segment.Length() - end;
    tree.Add(top, Bytes(end, rest), "Data", "Data: %u bytes that are not a record", rest);
  }
}

int AnswerTls(const Query& query) {
  switch (query.code) {
    case PA_QUERY_SUMMARY: return AnswerSummary(query, gTls, SummarizeTls);
    case PA_QUERY_FIELD_TREE: return AnswerFieldTree(query, gTls, DescribeTls);
    case PA_QUERY_FIELD_KEYS: return AnswerFieldKeys(query, TlsKeys());
    default: return PS_UNSUPPORTED_QUERY;
  }
}

}  // namespace

}  // namespace zv::tlsdecode

ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  using namespace zv::tlsdecode;
  zv::decoder::AttachHost(host);
  return Register(gTls, {BindTls, AnalyzeEntry<AnalyzeTls>, FreeContextEntry<TlsContext>, QueryEntry<AnswerTls>});
}

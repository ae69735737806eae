// PPP control messages as LCP (RFC 1661), PAP (RFC 1334) and IPCP (RFC 1332) send them:
// code, identifier and length (RFC 1661 section 5), then what the code carries. The same
// texts are shown whether a message is decoded by its own protocol or, when that protocol
// could not take it, by the PPPoE session stage that carried it.
#pragma once

#include "decoders/pppoedecode/pppoedecode.h"

namespace zv::pppoedecode {

constexpr DWORD kControlHeaderLength = 4;
enum ControlHeaderField : DWORD {
  kControlCode = 0,
  kControlIdentifier = 1,
  kControlLength = 2,
};

// A message as given, and the part its Length field claims (never beyond the bytes given,
// never shorter than the header): option walks and data fields stay inside that part.
struct ControlMessage {
  decoder::FrameView bytes;

  BYTE Code() const { return bytes.U8(kControlCode); }
  DWORD ContentLength() const;
  decoder::FrameView Content() const { return bytes.Slice(0, ContentLength()); }
};

struct ControlProtocol {
  decoder::Protocol& protocol;
  const char* title;      // "Link Control Protocol"
  const char* shortName;  // "LCP"
  const char* (*codeName)(BYTE code);
  // The fields after the 4-byte header, as children of `top`.
  void (*describeBody)(const ControlMessage& message, decoder::FieldNode* top, decoder::FieldTree& tree);
};

extern const ControlProtocol kLcpMessages;   // lcp.cpp
extern const ControlProtocol kPapMessages;   // pap.cpp
extern const ControlProtocol kIpcpMessages;  // ipcp.cpp
extern const ControlProtocol kChapMessages;  // chap.cpp

// The control protocol a PPP protocol number names (0xC021, 0xC023, 0x8021), else empty.
const ControlProtocol* ControlProtocolFor(WORD pppProtocol);

// Which texts a summary carries: the protocol's own, or those the session stage writes
// for a message it carried without handing it on ("PPPoE " before the title, protocol
// text "PPPoE LCP").
enum class SummaryVoice { Own, SessionStage };
void SummarizeControlMessage(const ControlProtocol& kind, const ControlMessage& message, SummaryVoice voice,
                             decoder::SummaryTexts& texts);

// The message's top node and fields; a message shorter than its 4-byte header gets none.
void DescribeControlMessage(const ControlProtocol& kind, const ControlMessage& message, decoder::FieldTree& tree);

// Fields shared by the message kinds: "Data" over bytes [offset, end of content).
void DescribeData(const ControlMessage& message, DWORD offset, decoder::FieldNode* top, decoder::FieldTree& tree);

// Walks the options of a configure message (bytes 4 to the end of the content); the walk
// ends at an option whose length is below 2 or runs past the content.
void WalkOptions(const ControlMessage& message,
                 void (*describe)(const decoder::FrameView& content, DWORD offset, BYTE type, BYTE length,
                                  decoder::FieldNode* top, decoder::FieldTree& tree),
                 decoder::FieldNode* top, decoder::FieldTree& tree);

// Marks a message shorter than its 4-byte header or than its Length field claims.
void MarkCutMessage(decoder::LayerContext& layer, const ControlMessage& message);

struct ControlMessageContext {
  decoder::LayerContext layer;
  decoder::FrameView message;  // the whole message, within the analysed frame
};

// The entry points of one control protocol: it copies nothing but a view of its whole
// message, takes the whole message as its header and has no child.
template <const ControlProtocol& kKind>
struct ControlProtocolEntries {
  static int Bind() { return 0; }
  static int Analyze(const decoder::LayerInput& input) {
    auto* context = decoder::NewContext<ControlMessageContext>();
    if (context == nullptr) return PS_INSUFFICIENT_MEMORY;
    context->message = input.bytes;
    MarkCutMessage(context->layer, ControlMessage{input.bytes});
    return decoder::AcceptLayer(kKind.protocol, context, input, input.bytes.Length(), nullptr);
  }
  static void Summarize(const ControlMessageContext& context, decoder::SummaryTexts& texts) {
    SummarizeControlMessage(kKind, ControlMessage{context.message}, SummaryVoice::Own, texts);
  }
  static void Describe(const ControlMessageContext& context, decoder::FieldTree& tree) {
    DescribeControlMessage(kKind, ControlMessage{context.message}, tree);
  }
  // PA_QUERY_SUMMARY and PA_QUERY_FIELD_TREE; every other code goes the usual way
  // (PS_UNSUPPORTED_QUERY, as there is no child).
  static int Answer(const decoder::Query& query) {
    switch (query.code) {
      case PA_QUERY_SUMMARY: return decoder::AnswerSummary(query, kKind.protocol, Summarize);
      case PA_QUERY_FIELD_TREE: return decoder::AnswerFieldTree(query, kKind.protocol, Describe);
      default: return decoder::ForwardQuery(query);
    }
  }
  static int Register() {
    return decoder::Register(kKind.protocol,
                             {Bind, decoder::AnalyzeEntry<Analyze>, decoder::FreeContextEntry<ControlMessageContext>,
                              decoder::QueryEntry<Answer>});
  }
};

}  // namespace zv::pppoedecode

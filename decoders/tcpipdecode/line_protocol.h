// What POP3 and SMTP share: both decode a payload of text lines, show its first line as
// the summary and one node per line in the field tree.
#pragma once

#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

struct LineProtocol {
  decoder::Protocol& protocol;
  const char* name;    // "POP3": the summary's prefix and protocol text
  const char* banner;  // the top node's text
};

struct LineProtocolContext {
  decoder::LayerContext layer;
  decoder::FrameView message;  // the payload, within the frame being analysed
};

// An empty payload is refused; the whole payload is this layer's header.
int AnalyzeLineProtocol(const LineProtocol& line, const decoder::LayerInput& input);
// Summary: the first line, at most 64 bytes.
void SummarizeLineProtocol(const LineProtocol& line, const LineProtocolContext& context,
                           decoder::SummaryTexts& texts);
// Field tree: one "Line:" node per line.
void DescribeLineProtocol(const LineProtocol& line, const LineProtocolContext& context, decoder::FieldTree& tree);

// The entry points of one line protocol.
template <const LineProtocol& kLine>
struct LineProtocolEntries {
  static int Bind() { return 0; }
  static int Analyze(const decoder::LayerInput& input) { return AnalyzeLineProtocol(kLine, input); }
  static void Summarize(const LineProtocolContext& context, decoder::SummaryTexts& texts) {
    SummarizeLineProtocol(kLine, context, texts);
  }
  static void Describe(const LineProtocolContext& context, decoder::FieldTree& tree) {
    DescribeLineProtocol(kLine, context, tree);
  }
  // Codes 1 and 2; 16 for every other code.
  static int Answer(const decoder::Query& query) {
    switch (query.code) {
      case PA_QUERY_SUMMARY: return decoder::AnswerSummary(query, kLine.protocol, Summarize);
      case PA_QUERY_FIELD_TREE: return decoder::AnswerFieldTree(query, kLine.protocol, Describe);
      default: return PS_UNSUPPORTED_QUERY;
    }
  }
  static int Register() {
    return decoder::Register(kLine.protocol,
                             {Bind, decoder::AnalyzeEntry<Analyze>, decoder::FreeContextEntry<LineProtocolContext>,
                              decoder::QueryEntry<Answer>});
  }
};

}  // namespace zv::tcpipdecode

// The summary query (PA_QUERY_SUMMARY): each layer writes its texts over those of the
// layers outside it, appends its path entry and hands the query to its child.
//
//   void SummarizeLlc(const LlcContext& llc, SummaryTexts& texts) {
//     texts.Summary("LLC: DSAP = 0x%02X, ...", llc.dsap, ...);
//     texts.Protocol("LLC");
//   }
//   case PA_QUERY_SUMMARY: return AnswerSummary(query, gLlc, SummarizeLlc);
#pragma once

#include "sdk/decoder_host.h"
#include "sdk/decoder_text.h"
#include "sdk/layer.h"
#include "sdk/query.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

// The four texts of a summary record (256 bytes each, cut at a character boundary).
class SummaryTexts {
 public:
  explicit SummaryTexts(ZV_PACKET_SUMMARY& summary) : summary_(summary) {}
  void Source(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Destination(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Summary(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Protocol(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Adds to the address texts an outer layer wrote (the port after an IP address).
  void AppendToSource(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendToDestination(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Adds ":port" to an address text an outer layer wrote; an IPv6 address (a text with a
  // colon in it) is put in brackets first, as in "[2001:db8::1]:80" (RFC 5952 section 6).
  void AppendPortToSource(WORD port) { AppendPort(summary_.Source, port); }
  void AppendPortToDestination(WORD port) { AppendPort(summary_.Destination, port); }
  // An address text as it stands, without a format: texts.Source(IpAddressText(address)).
  template <size_t N>
  void Source(const FixedText<N>& text) {
    CopyPlainText(summary_.Source, sizeof summary_.Source, text.c_str());
  }
  template <size_t N>
  void Destination(const FixedText<N>& text) {
    CopyPlainText(summary_.Destination, sizeof summary_.Destination, text.c_str());
  }

 private:
  static void AppendPort(char (&field)[ZV_SUMMARY_TEXT], WORD port);

  ZV_PACKET_SUMMARY& summary_;
};

namespace detail {
ZV_PACKET_SUMMARY* SummaryOutput(const Query& query);
int FinishSummary(const Query& query, const Protocol& self, const LayerContext& layer, ZV_PACKET_SUMMARY& summary);
}  // namespace detail

// PS_INVALID_PARAMETER without context or with an output smaller than the summary record;
// else `describe` writes the texts, the path entry (own handle, start offset) is appended
// while fewer than 256 are used, `used` becomes the record size and the child gets the query
// with its own start offset. Returns the child's answer, PS_SUCCESS without a child.
template <typename Context>
int AnswerSummary(const Query& query, const Protocol& self, void (*describe)(const Context&, SummaryTexts&)) {
  ZV_PACKET_SUMMARY* summary = detail::SummaryOutput(query);
  if (summary == nullptr) return PS_INVALID_PARAMETER;
  const Context& context = *query.ContextAs<Context>();
  SummaryTexts texts(*summary);
  describe(context, texts);
  return detail::FinishSummary(query, self, context.layer, *summary);
}

}  // namespace zv::decoder

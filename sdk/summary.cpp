/*
 * Writes the text fields of a packet summary with printf-style formats, replacing or appending
 * within each fixed-size field. Each layer's summary ends by adding the layer to the path and
 * asking its child for the same summary, so the fields fill from the root down and deeper layers
 * write later.
 */
#include "sdk/summary.h"

#include <cstdarg>
#include <cstring>

#include "sdk/decoder_text.h"

namespace zv::decoder {

namespace {

enum class Placement { Replace, Append };

void WriteText(char (&field)[ZV_SUMMARY_TEXT], Placement placement, const char* format, va_list arguments) {
  // Appending starts at the field's current end, bounded by one less than its size, so a
  // terminator always fits even if the field had none.
  size_t length = placement == Placement::Append ? strnlen(field, sizeof field - 1) : 0;
  FormatTextV(field + length, sizeof field - length, format, arguments);
}

}  // namespace

void SummaryTexts::Source(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteText(summary_.Source, Placement::Replace, format, arguments);
  va_end(arguments);
}

void SummaryTexts::Destination(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteText(summary_.Destination, Placement::Replace, format, arguments);
  va_end(arguments);
}

void SummaryTexts::Summary(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteText(summary_.Summary, Placement::Replace, format, arguments);
  va_end(arguments);
}

void SummaryTexts::Protocol(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteText(summary_.Protocol, Placement::Replace, format, arguments);
  va_end(arguments);
}

void SummaryTexts::AppendToSource(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteText(summary_.Source, Placement::Append, format, arguments);
  va_end(arguments);
}

void SummaryTexts::AppendToDestination(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WriteText(summary_.Destination, Placement::Append, format, arguments);
  va_end(arguments);
}

void SummaryTexts::AppendPort(char (&field)[ZV_SUMMARY_TEXT], WORD port) {
  size_t length = strnlen(field, sizeof field - 1);
  // Text that holds a colon, such as an IPv6 address, is bracketed before the port, so "fe80::1"
  // with port 80 becomes "[fe80::1]:80". Without room for both brackets, the port is appended
  // bare.
  if (std::memchr(field, ':', length) != nullptr && field[0] != '[' && length + 2 < sizeof field) {
    // memmove is used because the source and destination overlap.
    std::memmove(field + 1, field, length);
    field[0] = '[';
    field[length + 1] = ']';
    field[length + 2] = '\0';
    length += 2;
  }
  FormatText(field + length, sizeof field - length, ":%u", port);
}

namespace detail {

ZV_PACKET_SUMMARY* SummaryOutput(const Query& query) {
  if (query.context == nullptr || query.out == nullptr || query.outLength < sizeof(ZV_PACKET_SUMMARY)) {
    return nullptr;
  }
  return static_cast<ZV_PACKET_SUMMARY*>(query.out);
}

int FinishSummary(const Query& query, const Protocol& self, const LayerContext& layer, ZV_PACKET_SUMMARY& summary) {
  DWORD start = query.StartOffset();
  // When the path is full, this layer's entry is dropped, but the child is still queried.
  if (summary.PathCount < ZV_MAX_PATH_ENTRIES) {
    summary.PathHandles[summary.PathCount] = self.handle;
    summary.PathOffsets[summary.PathCount] = start;
    ++summary.PathCount;
  }
  query.SetUsed(sizeof summary);
  if (!layer.HasChild()) return PS_SUCCESS;
  // The child starts right after this header, so a start of 14 with a 20-byte header gives 34.
  DWORD childStart = start + layer.headerLength;
  const ZV_CONTEXT_HEAD& head = layer.head;
  return head.ChildProtocol->QueryHandler(head.ChildContext, PA_QUERY_SUMMARY, &childStart, sizeof childStart,
                                          query.out, query.outLength, query.used);
}

}  // namespace detail
}  // namespace zv::decoder

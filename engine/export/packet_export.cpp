/*
 * Turns packets into export text: a text block per packet with summary, field tree and hex dump, a
 * CSV line per packet, or a text block over a connection packet's payload. PacketExportWriter
 * opens a BufferedTextFile, picks one of these in each Add by its format and flushes after each,
 * and Finish reports whether the file was written; Open must come before Add. SummariseOrUnknown
 * is shared with the HTML report, so a packet that cannot be summarised still yields its row or
 * block with "Unknown" texts. The three Export functions run the writer over a whole list,
 * numbering packets from 0.
 */
#include "engine/export/packet_export.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/connections/connection_packet.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/field_tree_walk.h"
#include "engine/export/hex_dump.h"
#include "engine/packets/packet_time_text.h"
#include "sdk/text_copy.h"

const char kPacketCsvHeaderLine[] = "No,Source Address,Destination Address,Length,Summary,Protocol,Time\r\n";

namespace {

// Each field tree level adds 3 spaces; depth 0 is not indented.
constexpr int kTreeIndent = 3;

void AppendNumber(std::string& text, long long value) {
  char digits[24];
  // A long long needs at most 20 characters with its sign, so 24 bytes always hold it and length
  // is never cut off.
  int length = std::snprintf(digits, sizeof digits, "%lld", value);
  text.append(digits, static_cast<size_t>(length));
}

void AppendFieldTree(std::string& text, const ZV_PACKET_FIELD_NODE* first) {
  WalkFieldTree(first, [&text](const ZV_PACKET_FIELD_NODE* node, size_t depth) {
    text.append(depth * kTreeIndent, ' ');
    text += FieldNodeText(node);
    text += "\r\n";
  });
}

void AppendLabelled(std::string& text, const char* label, std::string_view value) {
  text += label;
  text += value;
  text += "\r\n";
}

int ExportPackets(const std::string& path, const PacketList& packets, PacketExportFormat format) {
  PacketExportWriter writer;
  if (writer.Open(path, format) != PS_SUCCESS) return PS_FAILURE;
  int number = 0;
  // Add's results are ignored; only Finish decides the returned status.
  for (ZV_CATPURE_DATA_PACKET* packet : packets) writer.Add(number++, packet);
  return writer.Finish();
}

}  // namespace

bool SummariseOrUnknown(ZV_CATPURE_DATA_PACKET* packet, ZV_PACKET_SUMMARY& summary) {
  // On failure all four texts are overwritten with "Unknown", so callers never read what the
  // failed call left behind.
  if (PsGetPacketSummary(packet, &summary) == PS_SUCCESS) return true;
  for (char* text : {summary.Source, summary.Destination, summary.Summary, summary.Protocol}) {
    CopyTextField(text, ZV_SUMMARY_TEXT, "Unknown");
  }
  return false;
}

// The value is wrapped in quotes and each quote doubled: say "hi" becomes "say ""hi""".
void AppendQuotedCsvText(std::string& text, std::string_view value) {
  text += '"';
  for (char c : value) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

namespace {

// The text block with the given bytes as "Length" and hex dump.
bool AppendTextBlock(std::string& text, int number, ZV_CATPURE_DATA_PACKET* packet, const BYTE* dump, DWORD dumpLength) {
  ZV_PACKET_SUMMARY summary;
  const bool summarised = SummariseOrUnknown(packet, summary);
  text += "========================= Packet ";
  AppendNumber(text, number);
  text += " =========================\r\n";
  AppendLabelled(text, "Source Address     : ", BoundedText(summary.Source));
  AppendLabelled(text, "Destination Address: ", BoundedText(summary.Destination));
  AppendLabelled(text, "Protocol           : ", BoundedText(summary.Protocol));
  AppendLabelled(text, "Summary            : ", BoundedText(summary.Summary));
  text += "Length             : ";
  // The dump's length, which for connection packets is the payload length rather than the captured
  // length.
  AppendNumber(text, dumpLength);
  text += "\r\n";
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  // When the tree call fails the block has no fields, but any tree returned is still freed.
  if (PsGetPacketFieldTree(packet, &tree) == PS_SUCCESS) AppendFieldTree(text, tree);
  if (tree != nullptr) PsFreeFieldNodes(tree, 1, 1);
  // The leading "\r\n" leaves a blank line between the fields and the dump.
  AppendHexDump(text, dump, dumpLength, true);
  return summarised;
}

}  // namespace

bool AppendPacketTextBlock(std::string& text, int number, ZV_CATPURE_DATA_PACKET* packet) {
  return AppendTextBlock(text, number, packet, packet->Frame, packet->Header.CapturedLength);
}

bool AppendConnectionPacketTextBlock(std::string& text, int number, CAPTURE_CONNECTION_PACKET* packet) {
  // The same block, with length and dump covering the payload that ConnectionPayload and
  // ConnectionPayloadLength give.
  return AppendTextBlock(text, number, packet, ConnectionPayload(packet), ConnectionPayloadLength(packet));
}

bool AppendPacketCsvLine(std::string& text, int number, ZV_CATPURE_DATA_PACKET* packet) {
  ZV_PACKET_SUMMARY summary;
  const bool summarised = SummariseOrUnknown(packet, summary);
  char time[kPacketTimeTextSize];
  FormatPacketTime(packet->Header.TimeStamp, time);
  AppendNumber(text, number);
  text += ',';
  AppendQuotedCsvText(text, BoundedText(summary.Source));
  text += ',';
  AppendQuotedCsvText(text, BoundedText(summary.Destination));
  text += ',';
  AppendNumber(text, packet->Header.CapturedLength);
  text += ',';
  AppendQuotedCsvText(text, BoundedText(summary.Summary));
  text += ',';
  AppendQuotedCsvText(text, BoundedText(summary.Protocol));
  text += ',';
  // The time is quoted like the texts; the number and length are not.
  AppendQuotedCsvText(text, time);
  text += "\r\n";
  return summarised;
}

int PacketExportWriter::Open(const std::string& path, PacketExportFormat format) {
  if (!file_.Open(path)) return PS_FAILURE;
  format_ = format;
  // Assigning replaces whatever the buffer held, making the header the file's first line.
  if (format == PacketExportFormat::Csv) file_.Text() = kPacketCsvHeaderLine;
  return PS_SUCCESS;
}

bool PacketExportWriter::Add(int number, ZV_CATPURE_DATA_PACKET* packet) {
  // ConnectionText treats the packet as a connection packet; any format other than Csv and
  // ConnectionText gives the plain text block.
  bool added = format_ == PacketExportFormat::Csv              ? AppendPacketCsvLine(file_.Text(), number, packet)
                : format_ == PacketExportFormat::ConnectionText ? AppendConnectionPacketTextBlock(file_.Text(), number, packet)
                                                                : AppendPacketTextBlock(file_.Text(), number, packet);
  file_.Flush();
  return added;
}

// Add's results do not affect this status; only the file's Finish does.
int PacketExportWriter::Finish() { return file_.Finish() ? PS_SUCCESS : PS_FAILURE; }

int ExportPacketsText(const std::string& path, const PacketList& packets) {
  return ExportPackets(path, packets, PacketExportFormat::Text);
}

int ExportPacketsCsv(const std::string& path, const PacketList& packets) {
  return ExportPackets(path, packets, PacketExportFormat::Csv);
}

int ExportConnectionPacketsText(const std::string& path, const PacketList& packets) {
  return ExportPackets(path, packets, PacketExportFormat::ConnectionText);
}

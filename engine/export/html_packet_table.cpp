/*
 * Writes the packet table of the HTML report: its start with the header row, then per packet a row
 * of number, summary texts, captured length and time, and, with details, a hidden row holding the
 * field tree and hex dump inside PRE. The hidden row's id "packet<n>" and the picture's id
 * "img_<n>" carry the same number that AppendNumberCell passes to ClickPacketItem, so the report's
 * script finds both. Callers call AppendHtmlPacketTableStart, then AppendHtmlPacketRow per packet,
 * then AppendHtmlPacketTableEnd.
 */
#include "engine/export/html_packet_table.h"

#include <string_view>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/field_tree_walk.h"
#include "engine/export/hex_dump.h"
#include "engine/export/html_list_table.h"
#include "engine/export/html_text.h"
#include "engine/export/packet_export.h"
#include "engine/packets/packet_time_text.h"
#include "sdk/text_copy.h"

namespace {

constexpr size_t kDetailIndent = 4;
constexpr size_t kDetailFirstDepth = 4;

// Shaded by the packet number, so row colours alternate with the packets.
void AppendCell(std::string& html, long long row, std::string_view text) {
  AppendHtmlCellOpener(html, row);
  AppendHtmlText(html, text);
  html += "</td>";
}

// Shades like AppendHtmlCellOpener but adds NOWRAP, keeping the picture and the number on one
// line.
void AppendNumberCell(std::string& html, int number, bool details) {
  html += number % 2 != 0 ? "<td BGCOLOR=\"#EEEFFF\" NOWRAP>" : "<td BGCOLOR=\"#F0F0F0\" NOWRAP>";
  const std::string text = std::to_string(number);
  if (details) {
    // For packet 3 this writes id "img_3" and ClickPacketItem(this,'3'), matching the hidden row
    // "packet3".
    html += "<IMG id=\"img_" + text + "\" SRC=\"plus.gif\" onclick=\"javascript:ClickPacketItem(this,'" + text +
            "');\">  ";
  }
  html += text;
  html += "</td>";
}

// The field tree, 4 spaces per level from 16, with a blank line after each top-level
// node's subtree.
void AppendDetailTree(std::string& html, ZV_CATPURE_DATA_PACKET* packet) {
  ZV_PACKET_FIELD_NODE* tree = nullptr;
  if (PsGetPacketFieldTree(packet, &tree) == PS_SUCCESS && tree != nullptr) {
    WalkFieldTree(tree, [&html, tree](const ZV_PACKET_FIELD_NODE* node, size_t depth) {
      // A blank line goes before every top-level node but the first, which gives the blank line
      // after each earlier subtree; the last one is added after the walk.
      if (depth == 0 && node != tree) html += "\r\n";
      // Depth 0 is indented (0 + 4) * 4 = 16 spaces, the same as the hex dump lines; depth 1 gets
      // 20.
      html.append((depth + kDetailFirstDepth) * kDetailIndent, ' ');
      AppendHtmlText(html, FieldNodeText(node));
      html += "\r\n";
    });
    html += "\r\n";
  }
  // Freed whenever a tree came back, even when the call did not report success.
  if (tree != nullptr) PsFreeFieldNodes(tree, 1, 1);
}

void AppendDetailRow(std::string& html, int number, ZV_CATPURE_DATA_PACKET* packet) {
  // COLSPAN=7 spans ID, the five list columns and Time; display:none hides the row until its
  // picture is clicked.
  html += "<TR ID=\"packet" + std::to_string(number) + "\" STYLE=\"display:none\"><TD COLSPAN=7><PRE>\r\n";
  AppendDetailTree(html, packet);
  AppendHtmlHexDump(html, packet->Frame, packet->Header.CapturedLength);
  html += "</PRE></TD></TR>\r\n";
}

}  // namespace

void AppendHtmlPacketTableStart(std::string& html, const int (&listColumnWidths)[5]) {
  static const char* const kCaptions[] = {"Source Address", "Destination Address", "Length", "Summary", "Protocol"};
  html += "<P>\r\n<FONT CLASS=\"w\">Packet Analyzer Report</font>\r\n<P>\r\n";
  html += "<TABLE BORDER=0 CELLPADDING=4>\r\n<tr>";
  AppendHtmlHeaderCell(html, 80, "ID");
  // ID and Time have fixed widths; only the five list columns take the caller's widths.
  for (int column = 0; column < 5; ++column) AppendHtmlHeaderCell(html, listColumnWidths[column], kCaptions[column]);
  AppendHtmlHeaderCell(html, 180, "Time");
  html += "</tr>\r\n";
}

bool AppendHtmlPacketRow(std::string& html, int number, ZV_CATPURE_DATA_PACKET* packet, bool details) {
  ZV_PACKET_SUMMARY summary;
  // A packet that cannot be summarised still gets its row, with "Unknown" texts; the result only
  // informs the caller.
  const bool summarised = SummariseOrUnknown(packet, summary);
  char time[kPacketTimeTextSize];
  FormatPacketTime(packet->Header.TimeStamp, time);
  html += "<tr>";
  AppendNumberCell(html, number, details);
  AppendCell(html, number, BoundedText(summary.Source));
  AppendCell(html, number, BoundedText(summary.Destination));
  AppendCell(html, number, std::to_string(packet->Header.CapturedLength));
  AppendCell(html, number, BoundedText(summary.Summary));
  AppendCell(html, number, BoundedText(summary.Protocol));
  AppendCell(html, number, time);
  html += "</tr>\r\n";
  if (details) AppendDetailRow(html, number, packet);
  return summarised;
}

void AppendHtmlPacketTableEnd(std::string& html) { html += "</TABLE>\r\n"; }

void AppendHtmlHexDump(std::string& html, const BYTE* data, size_t length) {
  const std::string dump = FormatHexDump(data, length, false);
  html += "\r\n";
  size_t lineStart = 0;
  // The dump is split at each "\r\n" so every line gets the 16-space indent on its own; lineEnd +
  // 2 steps past the line end.
  while (lineStart < dump.size()) {
    size_t lineEnd = dump.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = dump.size();
    html.append(16, ' ');
    // Bytes such as '<' and '>' appear as themselves in the character column, so each line is
    // escaped.
    AppendHtmlText(html, std::string_view(dump).substr(lineStart, lineEnd - lineStart));
    html += "\r\n";
    lineStart = lineEnd + 2;
  }
  html += "\r\n";
}

/*
 * Writes a statistics table as HTML: header cells from the columns, then one row per cell vector,
 * each cell escaped by AppendHtmlText and shaded by its row number. The header cell and cell
 * opener are shared with the packet table so both tables look alike.
 */
#include "engine/export/html_list_table.h"

#include "engine/export/html_text.h"

void AppendHtmlHeaderCell(std::string& html, int width, const std::string& caption) {
  html += "<td VALIGN=TOP BGCOLOR=\"#AD0021\" WIDTH=";
  html += std::to_string(width);
  html += "><b><FONT COLOR=\"white\">";
  // The caption is escaped; the width is written unquoted as a plain number.
  AppendHtmlText(html, caption);
  html += "</b></td>";
}

void AppendHtmlCellOpener(std::string& html, long long row) {
  html += row % 2 != 0 ? "<td BGCOLOR=\"#EEEFFF\">" : "<td BGCOLOR=\"#F0F0F0\">";
}

void AppendHtmlListTable(std::string& html, const HtmlListTable& table) {
  html += "<TABLE BORDER=0 CELLPADDING=4>\r\n<tr>";
  for (const HtmlListColumn& column : table.columns) AppendHtmlHeaderCell(html, column.width, column.caption);
  html += "</tr>\r\n";
  long long row = 0;
  // Rows may hold any number of cells; nothing checks them against the column count.
  for (const std::vector<std::string>& cells : table.rows) {
    html += "<tr>";
    for (const std::string& cell : cells) {
      AppendHtmlCellOpener(html, row);
      AppendHtmlText(html, cell);
      html += "</td>";
    }
    html += "</tr>\r\n";
    ++row;
  }
  html += "</TABLE>\r\n";
}

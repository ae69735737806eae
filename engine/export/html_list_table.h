// A statistics list written as an HTML table: a header row of captions on dark red at the
// columns' pixel widths, then the rows in alternating shades (the first row, row 0, on
// the lighter grey). Cell texts are written as the list shows them, thousands
// separators included.
#pragma once

#include <string>
#include <vector>

struct HtmlListColumn {
  std::string caption;
  int width = 0;  // pixels
};

struct HtmlListTable {
  std::vector<HtmlListColumn> columns;
  std::vector<std::vector<std::string>> rows;  // each: the row's caption, then its other cells
};

// The header cell opener for a column of the given width (shared with the packet table).
void AppendHtmlHeaderCell(std::string& html, int width, const std::string& caption);
// The plain cell opener of row `row`: odd rows "#EEEFFF", even rows "#F0F0F0".
void AppendHtmlCellOpener(std::string& html, long long row);
void AppendHtmlListTable(std::string& html, const HtmlListTable& table);

/*
 * Keeps rows as cleaned-up strings and lays them out only in Format. Each column's width is the
 * largest of its caption and cell sizes, and each line is padded and then trimmed of trailing
 * spaces.
 */
#include "cli/text_table.h"

#include <algorithm>

#include "cli/terminal_text.h"

namespace {

void AppendLine(std::string& out, const std::vector<TextColumn>& columns, const std::vector<size_t>& widths,
                const std::vector<std::string>& cells) {
  const size_t start = out.size();
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& cell = cells[i];
    // Widths come from the same captions and rows in Format, so no cell is wider than its width
    // and the subtraction cannot wrap.
    const std::string padding(widths[i] - cell.size(), ' ');
    if (i > 0) out += "  ";
    out += columns[i].rightAligned ? padding + cell : cell + padding;
  }
  // If the line is all spaces, the last non-space character is the previous line's newline, which
  // lies before start, so the line is cut to nothing.
  const size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos || end < start ? start : end + 1);
  out += '\n';
}

}  // namespace

TextTable::TextTable(std::string title, std::vector<TextColumn> columns)
    : title_(std::move(title)), columns_(std::move(columns)) {}

void TextTable::AddRow(std::vector<std::string> cells) {
  // Short rows are padded with empty cells and long rows are cut, so every row has exactly one
  // cell per column, which AppendLine and Format rely on.
  cells.resize(columns_.size());
  for (std::string& cell : cells) ReplaceControlBytes(cell.data(), cell.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::Format() const {
  std::vector<size_t> widths;
  std::vector<std::string> captions;
  for (const TextColumn& column : columns_) {
    widths.push_back(column.caption.size());
    captions.push_back(column.caption);
  }
  for (const std::vector<std::string>& row : rows_) {
    // For example, a caption "Frames" of 6 characters and a cell "1,234,567" of 9 give a width of
    // 9.
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string out = title_ + "\n";
  AppendLine(out, columns_, widths, captions);
  for (const std::vector<std::string>& row : rows_) AppendLine(out, columns_, widths, row);
  return out;
}

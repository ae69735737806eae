// A table for the terminal: a title line, a caption line and the rows, every column as
// wide as its widest cell, two spaces apart, numbers aligned to the right.
#pragma once

#include <string>
#include <vector>

struct TextColumn {
  std::string caption;
  bool rightAligned = false;
};

class TextTable {
 public:
  TextTable(std::string title, std::vector<TextColumn> columns);
  // One cell per column; control bytes in the cells are shown as ".".
  void AddRow(std::vector<std::string> cells);
  // The title, the captions and the rows, each line without trailing spaces.
  std::string Format() const;

 private:
  std::string title_;
  std::vector<TextColumn> columns_;
  std::vector<std::vector<std::string>> rows_;
};

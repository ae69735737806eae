// Where the parts of a hex editor line go, in pixels: the offset ("0010:"), sixteen
// hexadecimal pairs, the character column; and which byte a point falls on.
#pragma once

#include <QtGlobal>

#include "widgets/hex_edit_model.h"

class HexViewLayout {
 public:
  static constexpr int kBytesPerLine = 16;
  static constexpr int kMargin = 4;

  HexViewLayout() = default;
  HexViewLayout(int charWidth, int lineHeight, qsizetype dataSize);

  int charWidth() const { return charWidth_; }
  int lineHeight() const { return lineHeight_; }
  int offsetDigits() const { return offsetDigits_; }
  qsizetype lineCount() const { return lineCount_; }
  // Width of a whole line from the left margin to the right margin.
  int lineWidth() const;

  int hexX(int column) const;   // left edge of the byte's first digit
  int textX(int column) const;  // left edge of the byte's character
  int hexAreaLeft() const { return hexX(0); }
  int textAreaLeft() const { return textX(0); }

  struct Hit {
    qsizetype position = -1;  // byte position, may be past the data's end
    HexEditModel::Column column = HexEditModel::Column::Hex;
    int nibble = 0;
  };
  // The byte under a point of the content (x already shifted by the horizontal scroll,
  // y counted from the first line shown, which is line firstLine).
  Hit hitTest(int x, int y, qsizetype firstLine) const;

 private:
  int charWidth_ = 8;
  int lineHeight_ = 16;
  int offsetDigits_ = 4;
  qsizetype lineCount_ = 0;
};

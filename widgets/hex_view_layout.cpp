#include "widgets/hex_view_layout.h"

#include <algorithm>

namespace {

// Offsets use at least four digits and as many as the last offset needs.
int DigitsFor(qsizetype dataSize) {
  int digits = 4;
  qsizetype last = dataSize > 0 ? dataSize - 1 : 0;
  while (digits < 16 && (last >> (4 * digits)) != 0) ++digits;
  return digits;
}

// Character cells of a line: offset digits and ':', a blank, 16 pairs each followed by a
// blank, a second blank, 16 characters.
constexpr int kHexCellsPerByte = 3;

}  // namespace

HexViewLayout::HexViewLayout(int charWidth, int lineHeight, qsizetype dataSize)
    : charWidth_(std::max(charWidth, 1)),
      lineHeight_(std::max(lineHeight, 1)),
      offsetDigits_(DigitsFor(dataSize)),
      lineCount_((dataSize + kBytesPerLine - 1) / kBytesPerLine) {}

int HexViewLayout::hexX(int column) const {
  return kMargin + (offsetDigits_ + 2 + column * kHexCellsPerByte) * charWidth_;
}

int HexViewLayout::textX(int column) const {
  return hexX(kBytesPerLine) + (1 + column) * charWidth_;
}

int HexViewLayout::lineWidth() const { return textX(kBytesPerLine) + kMargin; }

HexViewLayout::Hit HexViewLayout::hitTest(int x, int y, qsizetype firstLine) const {
  Hit hit;
  qsizetype line = firstLine + std::max(y, 0) / lineHeight_;
  int column;
  if (x >= textAreaLeft() - charWidth_ / 2) {
    hit.column = HexEditModel::Column::Text;
    column = std::clamp((x - textAreaLeft()) / charWidth_, 0, kBytesPerLine - 1);
  } else {
    int cell = std::max(x - hexAreaLeft(), 0) / charWidth_;
    column = std::min(cell / kHexCellsPerByte, kBytesPerLine - 1);
    hit.nibble = cell % kHexCellsPerByte == 1 ? 1 : 0;
  }
  hit.position = line * kBytesPerLine + column;
  return hit;
}

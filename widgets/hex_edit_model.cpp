/*
 * Holds the bytes, the cursor with its nibble and column, and an anchored selection for the hex
 * editor, and enforces the editing rules. Every cursor change goes through clamp, whose upper
 * bound depends on read-only mode. Every edit clears the selection or removes it first.
 */
#include "widgets/hex_edit_model.h"

#include <algorithm>

#include "platform/hex_digits.h"

void HexEditModel::setData(const QByteArray& bytes) {
  bytes_ = bytes;
  cursor_ = 0;
  nibble_ = 0;
  column_ = Column::Hex;
  clearSelection();
}

void HexEditModel::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // Turning read-only on pulls a cursor that sits past the end back onto the last byte.
  cursor_ = clamp(cursor_);
}

qsizetype HexEditModel::lastCursorPosition() const {
  if (!readOnly_) return bytes_.size();
  // When the data is empty the result is 0, not -1.
  return std::max<qsizetype>(bytes_.size() - 1, 0);
}

qsizetype HexEditModel::clamp(qsizetype position) const {
  return std::clamp<qsizetype>(position, 0, lastCursorPosition());
}

void HexEditModel::moveCursor(qsizetype position, bool extendSelection) {
  qsizetype target = clamp(position);
  if (!extendSelection || bytes_.isEmpty()) {
    clearSelection();
  } else {
    // The anchor is fixed at the first extending move. It is capped at the last byte, because
    // while editing the cursor may sit past the end.
    if (anchor_ < 0) anchor_ = std::min(cursor_, bytes_.size() - 1);
    // The selection never covers the past-the-end position, even when the cursor goes there.
    qsizetype end = std::min(target, bytes_.size() - 1);
    selectionFirst_ = std::min(anchor_, end);
    selectionLast_ = std::max(anchor_, end);
  }
  cursor_ = target;
  nibble_ = 0;
}

void HexEditModel::select(qsizetype first, qsizetype last) {
  if (bytes_.isEmpty()) {
    clearSelection();
    return;
  }
  qsizetype lastByte = bytes_.size() - 1;
  selectionFirst_ = std::clamp<qsizetype>(std::min(first, last), 0, lastByte);
  selectionLast_ = std::clamp<qsizetype>(std::max(first, last), 0, lastByte);
  // Later Shift moves extend from the first selected byte.
  anchor_ = selectionFirst_;
  cursor_ = selectionFirst_;
  nibble_ = 0;
}

void HexEditModel::clearSelection() {
  anchor_ = -1;
  selectionFirst_ = -1;
  selectionLast_ = -1;
}

bool HexEditModel::typeCharacter(char character) {
  if (readOnly_) return false;
  if (column_ == Column::Hex) {
    int digit = zv::platform::HexDigitValue(character);
    return digit >= 0 && typeHexDigit(digit);
  }
  if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) > 0x7E) return false;
  return typeTextByte(character);
}

bool HexEditModel::typeHexDigit(int digit) {
  // A new byte starts with the typed digit as its high nibble and 0 as its low one: typing A
  // inserts 0xA0. The next digit then overwrites the low nibble.
  bool newByte = cursor_ == bytes_.size() || (insertMode_ && nibble_ == 0);
  if (newByte) {
    bytes_.insert(cursor_, static_cast<char>(digit << 4));
    nibble_ = 1;
  } else if (nibble_ == 0) {
    // Overwriting the high nibble keeps the low one: typing 7 on 0x3C gives 0x7C.
    bytes_[cursor_] = static_cast<char>((digit << 4) | (static_cast<unsigned char>(bytes_[cursor_]) & 0x0F));
    nibble_ = 1;
  } else {
    bytes_[cursor_] = static_cast<char>((static_cast<unsigned char>(bytes_[cursor_]) & 0xF0) | digit);
    // The low digit completes the byte. Under read-only clamping the cursor could not advance, but
    // typing is refused before this point.
    cursor_ = clamp(cursor_ + 1);
    nibble_ = 0;
  }
  clearSelection();
  return true;
}

bool HexEditModel::typeTextByte(char byte) {
  if (insertMode_ || cursor_ == bytes_.size()) {
    bytes_.insert(cursor_, byte);
  } else {
    bytes_[cursor_] = byte;
  }
  cursor_ = clamp(cursor_ + 1);
  clearSelection();
  return true;
}

void HexEditModel::removeSelection() {
  // Called only when hasSelection is true, so both ends are valid byte indices.
  bytes_.remove(selectionFirst_, selectionLast_ - selectionFirst_ + 1);
  cursor_ = clamp(selectionFirst_);
  nibble_ = 0;
  clearSelection();
}

bool HexEditModel::deleteForward() {
  if (readOnly_) return false;
  if (hasSelection()) {
    removeSelection();
    return true;
  }
  if (cursor_ >= bytes_.size()) return false;
  bytes_.remove(cursor_, 1);
  cursor_ = clamp(cursor_);
  nibble_ = 0;
  return true;
}

bool HexEditModel::deleteBackward() {
  if (readOnly_) return false;
  if (hasSelection()) {
    removeSelection();
    return true;
  }
  if (cursor_ == 0 || bytes_.isEmpty()) return false;
  bytes_.remove(cursor_ - 1, 1);
  // The cursor moves onto the position of the removed byte.
  cursor_ = clamp(cursor_ - 1);
  nibble_ = 0;
  return true;
}

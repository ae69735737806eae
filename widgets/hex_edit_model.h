// The state behind the hex editor control: the bytes, the cursor, the selection and the
// editing rules (insert and overwrite modes, read-only refusal). No drawing here.
#pragma once

#include <QByteArray>

class HexEditModel {
 public:
  // The column the cursor works in: the hexadecimal pairs or the character column.
  enum class Column { Hex, Text };

  // New bytes: cursor at 0 in the hex column, no selection.
  void setData(const QByteArray& bytes);
  const QByteArray& data() const { return bytes_; }
  qsizetype size() const { return bytes_.size(); }

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  bool insertMode() const { return insertMode_; }
  void setInsertMode(bool insert) { insertMode_ = insert; }

  qsizetype cursor() const { return cursor_; }
  int nibble() const { return nibble_; }  // 0 high digit, 1 low digit (hex column only)
  Column column() const { return column_; }
  // The last position the cursor may take: past the end while editing (to append),
  // the last byte when read-only.
  qsizetype lastCursorPosition() const;

  // Moves the cursor (clamped). With extendSelection the selection runs from where the
  // cursor was when extending began to the new position; otherwise it is cleared.
  void moveCursor(qsizetype position, bool extendSelection);
  void setColumn(Column column) { column_ = column; nibble_ = 0; }
  void setNibble(int nibble) { nibble_ = column_ == Column::Hex && nibble == 1 ? 1 : 0; }

  // Inclusive byte range; -1 for both when nothing is selected.
  bool hasSelection() const { return selectionFirst_ >= 0; }
  qsizetype selectionStart() const { return selectionFirst_; }
  qsizetype selectionEnd() const { return selectionLast_; }
  // Selects first..last (either order), clamped to the bytes; nothing when there are none.
  // The cursor goes to the first byte.
  void select(qsizetype first, qsizetype last);
  void clearSelection();

  // Typing: a hexadecimal digit in the hex column, any character of one byte (0x20-0x7E)
  // in the text column. False when nothing changed (read-only, not a fitting character).
  bool typeCharacter(char character);
  // Delete removes the selection or the byte at the cursor, Backspace the selection or
  // the byte before the cursor. False when nothing changed.
  bool deleteForward();
  bool deleteBackward();

 private:
  bool typeHexDigit(int digit);
  bool typeTextByte(char byte);
  void removeSelection();
  qsizetype clamp(qsizetype position) const;

  QByteArray bytes_;
  bool readOnly_ = false;
  bool insertMode_ = false;
  qsizetype cursor_ = 0;
  int nibble_ = 0;
  Column column_ = Column::Hex;
  qsizetype anchor_ = -1;
  qsizetype selectionFirst_ = -1;
  qsizetype selectionLast_ = -1;
};

// Editing rules of the hex editor: what typing and deleting do to the bytes in insert and
// overwrite mode, in either column, and that a read-only editor refuses every change.
#include <gtest/gtest.h>

#include "widgets/hex_edit_model.h"

namespace {

using Column = HexEditModel::Column;

// One scripted edit: the starting bytes, mode, column and cursor, then the keys typed and the
// bytes and cursor expected after them.
struct EditCase {
  const char* name;
  bool insert;
  Column column;
  QByteArray before;
  qsizetype cursor;
  const char* typed;  // characters typed in order; '<' is Backspace, '>' is Delete
  QByteArray after;
  qsizetype cursorAfter;
};

// gtest calls this to print the parameter in failure messages; only the case name is printed.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// Each int is narrowed to char, so values such as 0xAB fit in one byte.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int value : values) bytes.append(static_cast<char>(value));
  return bytes;
}

// Runs the key script; the edit results are ignored here.
void Type(HexEditModel& model, const char* typed) {
  for (const char* c = typed; *c != '\0'; ++c) {
    if (*c == '<') {
      model.deleteBackward();
    } else if (*c == '>') {
      model.deleteForward();
    } else {
      model.typeCharacter(*c);
    }
  }
}

class HexEditing : public testing::TestWithParam<EditCase> {};

// The cursor is moved without extending, so no selection affects the typing. Bytes are compared as
// spaced hex strings so that failures read easily.
TEST_P(HexEditing, ChangesBytesAndCursorAsTheModeSays) {
  const EditCase& c = GetParam();
  HexEditModel model;
  model.setData(c.before);
  model.setInsertMode(c.insert);
  model.moveCursor(c.cursor, false);
  model.setColumn(c.column);
  Type(model, c.typed);
  EXPECT_EQ(model.data().toHex(' '), c.after.toHex(' '));
  EXPECT_EQ(model.cursor(), c.cursorAfter);
}

// In the hex column, one digit changes only the high half and leaves the cursor there: 'f' on 0x11
// gives 0xF1 at cursor 0. A second digit completes the byte and steps on. In the text column, each
// character is one byte. Delete at cursor 0 twice removes 1 and 2, keeping the cursor at 0.
const EditCase kEditCases[] = {
    {"OverwriteHexReplacesBothDigits", false, Column::Hex, Bytes({0x11, 0x22, 0x33}), 1, "ab",
     Bytes({0x11, 0xAB, 0x33}), 2},
    {"OverwriteHexHighDigitKeepsLowDigit", false, Column::Hex, Bytes({0x11, 0x22}), 0, "f",
     Bytes({0xF1, 0x22}), 0},
    {"OverwriteHexAtEndAppends", false, Column::Hex, Bytes({0x11}), 1, "7e", Bytes({0x11, 0x7E}), 2},
    {"OverwriteHexIgnoresNonDigits", false, Column::Hex, Bytes({0x11}), 0, "xz ", Bytes({0x11}), 0},
    {"InsertHexAddsAByte", true, Column::Hex, Bytes({0x11, 0x22}), 1, "c4",
     Bytes({0x11, 0xC4, 0x22}), 2},
    {"InsertHexTwoBytes", true, Column::Hex, Bytes({}), 0, "0102", Bytes({0x01, 0x02}), 2},
    {"OverwriteTextReplaces", false, Column::Text, Bytes({0x00, 0x00, 0x00}), 1, "AB",
     Bytes({0x00, 'A', 'B'}), 3},
    {"InsertTextInserts", true, Column::Text, Bytes({'x', 'y'}), 1, "ab", Bytes({'x', 'a', 'b', 'y'}), 3},
    {"BackspaceRemovesBeforeCursor", false, Column::Hex, Bytes({1, 2, 3}), 2, "<", Bytes({1, 3}), 1},
    {"BackspaceAtStartDoesNothing", true, Column::Hex, Bytes({1, 2}), 0, "<", Bytes({1, 2}), 0},
    {"DeleteRemovesAtCursor", true, Column::Text, Bytes({1, 2, 3}), 0, ">>", Bytes({3}), 0},
    {"DeleteAtEndDoesNothing", false, Column::Hex, Bytes({1, 2}), 2, ">", Bytes({1, 2}), 2},
};

// Each case's name becomes its test name, so the names must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, HexEditing, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Read-only mode is tested in both modes and both columns. Typing, Delete, Backspace and deleting
// a two-byte selection must all return false, and the bytes must match the original at the end.
TEST(HexEditingRefusal, ReadOnlyRefusesEveryChange) {
  HexEditModel model;
  const QByteArray original = Bytes({0x10, 0x20, 0x30});
  model.setData(original);
  model.setReadOnly(true);
  for (bool insert : {false, true}) {
    model.setInsertMode(insert);
    for (Column column : {Column::Hex, Column::Text}) {
      model.moveCursor(1, false);
      model.setColumn(column);
      EXPECT_FALSE(model.typeCharacter('a'));
      EXPECT_FALSE(model.deleteForward());
      EXPECT_FALSE(model.deleteBackward());
      model.select(0, 2);
      EXPECT_FALSE(model.deleteForward());
    }
  }
  EXPECT_EQ(model.data(), original);
}

// An editable cursor may sit at the size, the append position. Read-only mode pulls it back to the
// last byte, both on the switch and on later moves.
TEST(HexEditingRefusal, ReadOnlyCursorStopsAtTheLastByte) {
  HexEditModel model;
  model.setData(Bytes({1, 2, 3}));
  model.moveCursor(3, false);
  EXPECT_EQ(model.cursor(), 3);  // editable: past the end, to append
  model.setReadOnly(true);
  EXPECT_EQ(model.cursor(), 2);
  model.moveCursor(100, false);
  EXPECT_EQ(model.cursor(), 2);
}

// select(4, 1) gives start 1 and end 4 whichever end comes first. Deleting removes bytes 1 to 4
// inclusive, so {0..5} becomes {0, 5}, and the cursor lands at the start.
TEST(HexEditingSelection, DeletingASelectionRemovesExactlyItsBytes) {
  HexEditModel model;
  model.setData(Bytes({0, 1, 2, 3, 4, 5}));
  model.select(4, 1);
  EXPECT_EQ(model.selectionStart(), 1);
  EXPECT_EQ(model.selectionEnd(), 4);
  EXPECT_TRUE(model.deleteBackward());
  EXPECT_EQ(model.data(), Bytes({0, 5}));
  EXPECT_FALSE(model.hasSelection());
  EXPECT_EQ(model.cursor(), 1);
}

// With no bytes nothing is selected. select(2, 99) clamps the end to index 3, and select(-5, 0)
// clamps the start to 0. No selection is reported as -1 at both ends.
TEST(HexEditingSelection, SelectClampsToTheBytesAndNothingIsMinusOne) {
  HexEditModel model;
  EXPECT_EQ(model.selectionStart(), -1);
  model.select(0, 3);
  EXPECT_FALSE(model.hasSelection());  // no bytes, nothing to select
  model.setData(Bytes({1, 2, 3, 4}));
  model.select(2, 99);
  EXPECT_EQ(model.selectionStart(), 2);
  EXPECT_EQ(model.selectionEnd(), 3);
  model.select(-5, 0);
  EXPECT_EQ(model.selectionStart(), 0);
  EXPECT_EQ(model.selectionEnd(), 0);
  model.clearSelection();
  EXPECT_EQ(model.selectionStart(), -1);
  EXPECT_EQ(model.selectionEnd(), -1);
}

// Extending anchors at the cursor's previous place, 10. Moving back to 7 gives 7..10, and a move
// without extending drops the selection.
TEST(HexEditingSelection, ExtendingRunsFromWhereTheCursorWas) {
  HexEditModel model;
  model.setData(QByteArray(40, 'x'));
  model.moveCursor(10, false);
  model.moveCursor(13, true);
  EXPECT_EQ(model.selectionStart(), 10);
  EXPECT_EQ(model.selectionEnd(), 13);
  model.moveCursor(7, true);  // back past the anchor
  EXPECT_EQ(model.selectionStart(), 7);
  EXPECT_EQ(model.selectionEnd(), 10);
  model.moveCursor(20, false);
  EXPECT_FALSE(model.hasSelection());
}

}  // namespace

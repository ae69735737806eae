// The hex editor control as a user meets it: keys and mouse move the cursor and the
// selection, the colour callback paints the bytes in view (and only those), edits follow
// the mode, a read-only editor refuses them, and a font change reflows the lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "tests/gui_support/qt_test_application.h"
#include "widgets/hex_editor.h"

namespace {

// Byte i holds i cast to char, so the values run 0, 1, 2 and wrap after 255. The first 256 bytes
// each hold their own position.
QByteArray Counting(qsizetype size) {
  QByteArray bytes(size, '\0');
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}

class HexEditorTest : public testing::Test {
 protected:
  // Each test gets a fresh editor, sized and shown before any data is set.
  HexEditorTest() {
    editor_.resize(700, 300);
    editor_.show();
  }
  // A point 2 pixels into the chosen hex digit of a byte's cell, at the cell's vertical centre.
  // Nibble 1 lies one character width further right, in the byte's second digit.
  QPoint hexPoint(qsizetype position, int nibble = 0) const {
    QRect cell = editor_.hexCellRect(position);
    return QPoint(cell.left() + editor_.layout().charWidth() * nibble + 2, cell.center().y());
  }
  // The row comes from the same byte's hex cell, since both columns share a line. The x comes from
  // the layout's text column, minus the horizontal scroll. This assumes 16 bytes per line.
  QPoint textPoint(qsizetype position) const {
    QRect cell = editor_.hexCellRect(position);
    int column = static_cast<int>(position % 16);
    int x = editor_.layout().textX(column) - editor_.horizontalScrollBar()->value();
    return QPoint(x + 2, cell.center().y());
  }
  // Declared before editor_, so the application exists before the widget is constructed, as Qt
  // requires.
  QApplication& application_ = zv::test::QtTestApplication();
  THexEditor editor_;
};

TEST_F(HexEditorTest, PointsMapToTheirBytesInBothColumns) {
  editor_.setData(Counting(100));
  for (qsizetype position : {0, 1, 15, 16, 37, 99}) {
    // Both digits of a hex cell and the byte's character in the text column all resolve to the
    // same position.
    EXPECT_EQ(editor_.positionAt(hexPoint(position)), position);
    EXPECT_EQ(editor_.positionAt(hexPoint(position, 1)), position);
    EXPECT_EQ(editor_.positionAt(textPoint(position)), position);
  }
  // With 100 bytes, byte 99 is on the last line (96 to 99), so one line lower lies past the data
  // and gives -1.
  EXPECT_EQ(editor_.positionAt(hexPoint(99) + QPoint(0, editor_.layout().lineHeight())), -1);
}

TEST_F(HexEditorTest, OffsetsWidenOnlyWhenTheDataNeedsIt) {
  struct Case { qsizetype size; int digits; };
  // 0x10000 bytes end at offset 0xFFFF, which still fits 4 digits; 0x10001 bytes end at 0x10000,
  // which needs 5. Sizes 0 and 16 keep the minimum of 4.
  for (Case c : {Case{0, 4}, Case{16, 4}, Case{0x10000, 4}, Case{0x10001, 5}}) {
    editor_.setData(QByteArray(c.size, 'a'));
    EXPECT_EQ(editor_.layout().offsetDigits(), c.digits) << c.size;
    // Lines round up: 0x10001 bytes take (0x10001 + 15) / 16 = 4097 lines, and 0 bytes take none.
    EXPECT_EQ(editor_.layout().lineCount(), (c.size + 15) / 16);
  }
}

TEST_F(HexEditorTest, KeysMoveTheCursorWithinTheData) {
  struct Case { int key; Qt::KeyboardModifiers modifiers; qsizetype from; qsizetype to; };
  // On 100 bytes at 16 per line: Down from 5 gives 21, and Up from 5 stays put. Down from 90 stays
  // because 106 is past byte 99. Home from 21 goes to the line start 16, End from 17 to the line
  // end 31. Ctrl with Home or End goes to the first or last byte.
  const Case cases[] = {
      {Qt::Key_Right, {}, 5, 6},         {Qt::Key_Left, {}, 5, 4},
      {Qt::Key_Left, {}, 0, 0},          {Qt::Key_Down, {}, 5, 21},
      {Qt::Key_Up, {}, 21, 5},           {Qt::Key_Up, {}, 5, 5},
      {Qt::Key_Down, {}, 90, 90},        {Qt::Key_Home, {}, 21, 16},
      {Qt::Key_End, {}, 17, 31},         {Qt::Key_Home, Qt::ControlModifier, 50, 0},
      {Qt::Key_End, Qt::ControlModifier, 3, 99}, {Qt::Key_Right, {}, 99, 99},
  };
  editor_.setData(Counting(100));
  // Read-only still allows cursor movement, so the keys are tested without any risk of editing.
  editor_.setReadOnly(true);
  for (const Case& c : cases) {
    editor_.setCursorPosition(c.from);
    QTest::keyClick(&editor_, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(editor_.cursorPosition(), c.to) << "key " << c.key << " from " << c.from;
  }
}

TEST_F(HexEditorTest, ShiftKeysAndMouseDragSelect) {
  editor_.setData(Counting(64));
  QSignalSpy state(&editor_, &THexEditor::stateChanged);
  editor_.setCursorPosition(3);
  QTest::keyClick(&editor_, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(&editor_, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(editor_.selectionStart(), 3);
  EXPECT_EQ(editor_.selectionEnd(), 20);
  // At least three changes: the cursor set at 3, then each of the two shifted keys.
  EXPECT_GE(state.count(), 3);

  // A press without Shift drops the selection from the keys and puts the cursor on the pressed
  // byte.
  QTest::mousePress(editor_.viewport(), Qt::LeftButton, {}, hexPoint(33));
  EXPECT_FALSE(editor_.hasSelection());
  EXPECT_EQ(editor_.cursorPosition(), 33);
  QTest::mouseMove(editor_.viewport(), textPoint(18));
  QTest::mouseRelease(editor_.viewport(), Qt::LeftButton, {}, textPoint(18));
  // Dragging back from 33 to 18 across the columns gives an ordered selection, start 18 and end
  // 33.
  EXPECT_EQ(editor_.selectionStart(), 18);
  EXPECT_EQ(editor_.selectionEnd(), 33);
}

TEST_F(HexEditorTest, AClickPlacesTheCursorAndReportsIt) {
  editor_.setData(Counting(64));
  editor_.setReadOnly(true);
  QSignalSpy clicked(&editor_, &THexEditor::clicked);
  // A click on the second digit still counts as byte 41 and fires clicked once.
  QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, hexPoint(41, 1));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(editor_.cursorPosition(), 41);
  QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, textPoint(7));
  EXPECT_EQ(clicked.count(), 2);
  EXPECT_EQ(editor_.cursorPosition(), 7);
  EXPECT_TRUE(editor_.cursorInTextColumn());
}

TEST_F(HexEditorTest, SelectingScrollsTheSelectionIntoView) {
  editor_.setData(Counting(4096));
  editor_.select(4000, 4003);
  EXPECT_EQ(editor_.selectionStart(), 4000);
  EXPECT_FALSE(editor_.hexCellRect(4000).isEmpty());
  EXPECT_TRUE(editor_.viewport()->rect().contains(editor_.hexCellRect(4000).center()));
  editor_.select(-3, 70000);  // clamped to the data
  EXPECT_EQ(editor_.selectionStart(), 0);
  EXPECT_EQ(editor_.selectionEnd(), 4095);
}

TEST_F(HexEditorTest, ColourCallbackPaintsOnlyTheBytesInView) {
  editor_.setData(Counting(65536));
  std::set<qsizetype> asked;
  editor_.setByteColorCallback([&](qsizetype position, QColor& text, QColor& background) {
    asked.insert(position);
    if (position == 0x10) {
      text = Qt::white;
      background = QColor(255, 0, 0);
    }
  });
  // Grabbing the viewport paints it, and painting is what asks the callback.
  QImage picture = editor_.viewport()->grab().toImage();
  ASSERT_FALSE(asked.empty());
  // 16 * 40 = 640 bytes stands for a few dozen lines out of the 4096 lines of 65536 bytes.
  EXPECT_LT(*asked.rbegin(), 16 * 40);  // a few dozen lines, not 4096
  EXPECT_EQ(*asked.begin(), 0);

  QRect cell = editor_.hexCellRect(0x10);
  // Byte 0x10 is the first byte of the second line, painted with the background the callback
  // chose.
  EXPECT_EQ(picture.pixelColor(cell.left() + 1, cell.top() + 1), QColor(255, 0, 0));
  QRect plain = editor_.hexCellRect(0x11);
  EXPECT_NE(picture.pixelColor(plain.left() + 1, plain.top() + 1), QColor(255, 0, 0));

  editor_.select(0x10, 0x10);  // a selected byte is drawn as selected, without asking
  asked.clear();
  picture = editor_.viewport()->grab().toImage();
  EXPECT_EQ(asked.count(0x10), 0u);
  // A selected byte takes the palette's highlight, and the callback is not consulted for it.
  EXPECT_EQ(picture.pixelColor(cell.left() + 1, cell.top() + 1), editor_.palette().color(QPalette::Highlight));

  editor_.verticalScrollBar()->setValue(editor_.verticalScrollBar()->maximum());
  asked.clear();
  editor_.viewport()->grab();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(*asked.rbegin(), 65535);
  // After scrolling to the end, the last byte is asked for, and nothing from the top lines is.
  EXPECT_GT(*asked.begin(), 65536 - 16 * 40);
}

TEST_F(HexEditorTest, TypingEditsInTheChosenMode) {
  editor_.setData(QByteArray("\x01\x02\x03", 3));
  QSignalSpy changed(&editor_, &THexEditor::dataChanged);
  QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, hexPoint(1));
  // In overwrite mode the two digits replace byte 1 in place.
  QTest::keyClicks(&editor_, "ff");
  EXPECT_EQ(editor_.data(), QByteArray("\x01\xff\x03", 3));
  QTest::keyClick(&editor_, Qt::Key_Insert);
  EXPECT_TRUE(editor_.insertMode());
  QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, textPoint(0));
  // In insert mode from the text column, each character becomes a new byte before the old ones.
  QTest::keyClicks(&editor_, "Hi");
  EXPECT_EQ(editor_.data(), QByteArray("Hi\x01\xff\x03", 5));
  // Backspace removes the byte before the cursor, the 'i' at 1.
  QTest::keyClick(&editor_, Qt::Key_Backspace);
  EXPECT_EQ(editor_.data(), QByteArray("H\x01\xff\x03", 4));
  // Five changes in all: one per typed hex digit, one per typed character and one for the
  // backspace.
  EXPECT_EQ(changed.count(), 5);
}

TEST_F(HexEditorTest, ReadOnlyEditorRefusesKeysAndSignalsNoChange) {
  const QByteArray original("\x0a\x0b\x0c", 3);
  editor_.setData(original);
  editor_.setReadOnly(true);
  QSignalSpy changed(&editor_, &THexEditor::dataChanged);
  QTest::mouseClick(editor_.viewport(), Qt::LeftButton, {}, hexPoint(1));
  QTest::keyClicks(&editor_, "12ab");
  QTest::keyClick(&editor_, Qt::Key_Delete);
  QTest::keyClick(&editor_, Qt::Key_Backspace);
  // Even the Insert key must not switch to insert mode while the editor is read-only.
  QTest::keyClick(&editor_, Qt::Key_Insert);
  QTest::keyClicks(&editor_, "99");
  EXPECT_EQ(editor_.data(), original);
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(HexEditorTest, ALargerFontWidensAndHeightensTheLines) {
  editor_.setData(Counting(256));
  QFont font = editor_.font();
  font.setPixelSize(10);
  editor_.setFont(font);
  const int narrowWidth = editor_.layout().lineWidth();
  const int shortHeight = editor_.layout().lineHeight();
  font.setPixelSize(20);
  editor_.setFont(font);
  EXPECT_GT(editor_.layout().lineWidth(), narrowWidth);
  EXPECT_GT(editor_.layout().lineHeight(), shortHeight);
  // Hit-testing follows the new layout after the font change.
  EXPECT_EQ(editor_.positionAt(hexPoint(0x21)), 0x21);
}

}  // namespace

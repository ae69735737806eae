/*
 * Draws a HexEditModel through a HexViewLayout inside a scroll area, and turns keys and mouse
 * input into model calls. The vertical scroll bar counts lines and the horizontal one counts
 * pixels, and painting covers only the lines in view. Each public change goes to the model first,
 * then scrolls if needed, repaints and emits stateChanged. Edits go through afterEdit, which also
 * rebuilds the layout because the size may have changed.
 */
#include "widgets/hex_editor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kBytesPerLine = HexViewLayout::kBytesPerLine;

// The mask lets both byte >> 4 and the whole byte be passed in for the two digits.
char HexDigit(int value) { return "0123456789ABCDEF"[value & 0x0F]; }

QChar DisplayCharacter(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7E ? QChar(byte) : QChar('.');
}

}  // namespace

THexEditor::THexEditor(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  // Builds the initial layout from the fixed-pitch font set just above.
  updateLayout();
}

void THexEditor::setData(const QByteArray& bytes) {
  model_.setData(bytes);
  updateLayout();
  verticalScrollBar()->setValue(0);
  emit stateChanged();
}

void THexEditor::setReadOnly(bool readOnly) {
  model_.setReadOnly(readOnly);
  viewport()->update();
  emit stateChanged();
}

void THexEditor::setInsertMode(bool insert) {
  model_.setInsertMode(insert);
  viewport()->update();
  emit stateChanged();
}

void THexEditor::setCursorPosition(qsizetype position) { moveCursorTo(position, false); }

void THexEditor::select(qsizetype first, qsizetype last) {
  model_.select(first, last);
  if (model_.hasSelection()) {
    // The end is scrolled into view first and the start second, so the start stays visible when
    // the whole range does not fit.
    ensureVisible(model_.selectionEnd());
    ensureVisible(model_.selectionStart());
  }
  viewport()->update();
  emit stateChanged();
}

void THexEditor::clearSelection() {
  model_.clearSelection();
  viewport()->update();
  emit stateChanged();
}

void THexEditor::setByteColorCallback(ByteColorCallback callback) {
  colorCallback_ = std::move(callback);
  viewport()->update();
}

void THexEditor::byteColors(qsizetype position, QColor& text, QColor& background) const {
  text = palette().color(QPalette::Text);
  background = QColor();
  // Without a callback, bytes use the palette's text colour and no background of their own.
  if (colorCallback_) colorCallback_(position, text, background);
}

qsizetype THexEditor::firstVisibleLine() const { return verticalScrollBar()->value(); }

int THexEditor::visibleLineCount() const {
  // At least 1, so paging and scrolling still move when the viewport is shorter than one line.
  return std::max(viewport()->height() / layout_.lineHeight(), 1);
}

void THexEditor::updateLayout() {
  QFontMetrics metrics(font());
  layout_ = HexViewLayout(metrics.horizontalAdvance(QLatin1Char('0')), metrics.height(), model_.size());
  updateScrollBars();
  viewport()->update();
}

void THexEditor::updateScrollBars() {
  int lines = visibleLineCount();
  // The range is in lines: 100 lines with 20 in view give 0..80. The value is capped to fit the
  // int scroll bar.
  qsizetype maxLine = std::max<qsizetype>(layout_.lineCount() - lines, 0);
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<qsizetype>(maxLine, INT_MAX)));
  verticalScrollBar()->setPageStep(lines);
  verticalScrollBar()->setSingleStep(1);
  int width = viewport()->width();
  horizontalScrollBar()->setRange(0, std::max(layout_.lineWidth() - width, 0));
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(layout_.charWidth());
}

void THexEditor::ensureVisible(qsizetype position) {
  qsizetype line = std::max<qsizetype>(position, 0) / kBytesPerLine;
  qsizetype first = firstVisibleLine();
  int lines = visibleLineCount();
  if (line < first) {
    verticalScrollBar()->setValue(static_cast<int>(line));
  } else if (line >= first + lines) {
    verticalScrollBar()->setValue(static_cast<int>(line - lines + 1));
  }
}

qsizetype THexEditor::positionAt(const QPoint& viewportPoint) const {
  HexViewLayout::Hit hit =
      layout_.hitTest(viewportPoint.x() + horizontalScrollBar()->value(), viewportPoint.y(), firstVisibleLine());
  // A hit past the data, such as the append position, is reported as -1.
  return hit.position < model_.size() ? hit.position : -1;
}

QRect THexEditor::hexCellRect(qsizetype position) const {
  qsizetype line = position / kBytesPerLine - firstVisibleLine();
  // A line equal to visibleLineCount is still accepted: it is the partly visible line that
  // paintEvent also draws.
  if (position < 0 || line < 0 || line > visibleLineCount()) return {};
  int x = layout_.hexX(static_cast<int>(position % kBytesPerLine)) - horizontalScrollBar()->value();
  return QRect(x, static_cast<int>(line) * layout_.lineHeight(), 2 * layout_.charWidth(), layout_.lineHeight());
}

void THexEditor::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Only the scroll ranges depend on the viewport size; the layout depends on the font and the
  // data.
  updateScrollBars();
}

void THexEditor::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) updateLayout();
}

void THexEditor::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  painter.fillRect(viewport()->rect(), palette().base());
  // From here on, drawing uses content coordinates, and the translation scrolls them.
  painter.translate(-horizontalScrollBar()->value(), 0);
  qsizetype first = firstVisibleLine();
  // One extra line fills a partly visible row at the bottom.
  int lines = visibleLineCount() + 1;
  for (int i = 0; i < lines && first + i < layout_.lineCount(); ++i) {
    paintLine(painter, first + i, i * layout_.lineHeight());
  }
  paintCursor(painter, first);
}

void THexEditor::paintLine(QPainter& painter, qsizetype line, int y) {
  const int charWidth = layout_.charWidth();
  const int height = layout_.lineHeight();
  const int baseline = y + painter.fontMetrics().ascent();
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(HexViewLayout::kMargin, baseline,
                   QString::asprintf("%0*llX:", layout_.offsetDigits(),
                                     static_cast<unsigned long long>(line * kBytesPerLine)));
  const QByteArray& bytes = model_.data();
  for (int column = 0; column < kBytesPerLine; ++column) {
    qsizetype position = line * kBytesPerLine + column;
    if (position >= bytes.size()) break;
    // With no selection both ends are -1, so no position is selected.
    bool selected = position >= model_.selectionStart() && position <= model_.selectionEnd();
    QColor text;
    QColor background;
    if (selected) {
      text = palette().color(QPalette::HighlightedText);
      background = palette().color(QPalette::Highlight);
    } else {
      byteColors(position, text, background);
    }
    int hexX = layout_.hexX(column);
    int textX = layout_.textX(column);
    if (background.isValid()) {
      // Neighbouring selected bytes are filled three characters wide to cover the gap between
      // pairs, except at the line end and at the last selected byte.
      bool joinNext = selected && position + 1 <= model_.selectionEnd() && column + 1 < kBytesPerLine;
      painter.fillRect(hexX, y, (joinNext ? 3 : 2) * charWidth, height, background);
      painter.fillRect(textX, y, charWidth, height, background);
    }
    unsigned char byte = static_cast<unsigned char>(bytes[position]);
    painter.setPen(text);
    const QChar pair[2] = {QChar(HexDigit(byte >> 4)), QChar(HexDigit(byte))};
    painter.drawText(hexX, baseline, QString(pair, 2));
    painter.drawText(textX, baseline, QString(DisplayCharacter(byte)));
  }
}

void THexEditor::paintCursor(QPainter& painter, qsizetype firstLine) {
  qsizetype line = model_.cursor() / kBytesPerLine - firstLine;
  if (line < 0 || line > visibleLineCount()) return;
  const int charWidth = layout_.charWidth();
  const int y = static_cast<int>(line) * layout_.lineHeight();
  const int column = static_cast<int>(model_.cursor() % kBytesPerLine);
  // In the hex column the active cell is one digit wide, at the current nibble. When the text
  // column is active, the outlined hex cell spans both digits.
  QRect hexCell(layout_.hexX(column) + (cursorInTextColumn() ? 0 : model_.nibble() * charWidth), y,
                cursorInTextColumn() ? 2 * charWidth : charWidth, layout_.lineHeight());
  QRect textCell(layout_.textX(column), y, charWidth, layout_.lineHeight());
  QRect active = cursorInTextColumn() ? textCell : hexCell;
  QRect passive = cursorInTextColumn() ? hexCell : textCell;
  QColor color = palette().color(hasFocus() ? QPalette::Text : QPalette::PlaceholderText);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, 1, Qt::DotLine));
  // The other column gets a dotted outline. The active one shows a 2-pixel bar in insert mode and
  // a solid box in overwrite mode. adjusted(-1) keeps each outline inside its cell.
  painter.drawRect(passive.adjusted(0, 0, -1, -1));
  if (model_.insertMode()) {
    painter.fillRect(active.left(), active.top(), 2, active.height(), color);
  } else {
    painter.setPen(QPen(color, 1));
    painter.drawRect(active.adjusted(0, 0, -1, -1));
  }
}

void THexEditor::moveCursorTo(qsizetype position, bool extend) {
  model_.moveCursor(position, extend);
  ensureVisible(model_.cursor());
  viewport()->update();
  emit stateChanged();
}

bool THexEditor::handleNavigationKey(QKeyEvent* event) {
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  const qsizetype cursor = model_.cursor();
  const qsizetype page = static_cast<qsizetype>(visibleLineCount()) * kBytesPerLine;
  switch (event->key()) {
    case Qt::Key_Left: moveCursorTo(cursor - 1, extend); return true;
    case Qt::Key_Right: moveCursorTo(cursor + 1, extend); return true;
    // Up and Down stay put rather than clamp when the target line does not exist, so the column is
    // kept.
    case Qt::Key_Up: moveCursorTo(cursor >= kBytesPerLine ? cursor - kBytesPerLine : cursor, extend); return true;
    case Qt::Key_Down:
      moveCursorTo(cursor + kBytesPerLine <= model_.lastCursorPosition() ? cursor + kBytesPerLine : cursor, extend);
      return true;
    // A page is the visible lines times 16 bytes; the model clamps the result.
    case Qt::Key_PageUp: moveCursorTo(cursor - page, extend); return true;
    case Qt::Key_PageDown: moveCursorTo(cursor + page, extend); return true;
    // Home goes to the line start and Ctrl+Home to byte 0. End goes to the line's last column
    // (cursor 35 gives 47, then clamped), and Ctrl+End to the last cursor position.
    case Qt::Key_Home: moveCursorTo(control ? 0 : cursor - cursor % kBytesPerLine, extend); return true;
    case Qt::Key_End:
      moveCursorTo(control ? model_.lastCursorPosition() : cursor - cursor % kBytesPerLine + kBytesPerLine - 1,
                   extend);
      return true;
    case Qt::Key_Insert: setInsertMode(!model_.insertMode()); return true;
    default: break;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    // On empty data this passes -1, and the model then just clears the selection.
    select(0, model_.size() - 1);
    return true;
  }
  return false;
}

bool THexEditor::handleEditingKey(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    if (model_.deleteForward()) afterEdit();
    // Delete and Backspace are consumed even when nothing was removed.
    return true;
  }
  if (event->key() == Qt::Key_Backspace) {
    if (model_.deleteBackward()) afterEdit();
    return true;
  }
  const QString text = event->text();
  // Text that comes with Ctrl or Alt is left to shortcuts.
  if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const char16_t character = text.at(0).unicode();
  // Characters of two or more bytes are consumed without changing anything.
  if (character >= 0x80) return true;  // only characters of one byte can be typed
  if (model_.typeCharacter(static_cast<char>(character))) afterEdit();
  return true;
}

void THexEditor::afterEdit() {
  // Rebuilt because inserting or deleting can change the line count and the offset width.
  updateLayout();
  ensureVisible(model_.cursor());
  emit dataChanged();
  emit stateChanged();
}

void THexEditor::keyPressEvent(QKeyEvent* event) {
  // Keys that neither handler uses go on to the scroll area, for example for scrolling.
  if (handleNavigationKey(event) || handleEditingKey(event)) {
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void THexEditor::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  HexViewLayout::Hit hit = layout_.hitTest(event->position().toPoint().x() + horizontalScrollBar()->value(),
                                           event->position().toPoint().y(), firstVisibleLine());
  // The model is called directly, without ensureVisible: a click only lands on a byte already in
  // view. Shift extends the selection.
  model_.moveCursor(hit.position, event->modifiers() & Qt::ShiftModifier);
  model_.setColumn(hit.column);
  // The nibble is set after the column, because setColumn resets it and setNibble keeps 1 only in
  // the hex column.
  model_.setNibble(hit.nibble);
  leftButtonDown_ = true;
  viewport()->update();
  emit stateChanged();
}

void THexEditor::mouseMoveEvent(QMouseEvent* event) {
  if (!leftButtonDown_ || model_.size() == 0) return;
  HexViewLayout::Hit hit = layout_.hitTest(event->position().toPoint().x() + horizontalScrollBar()->value(),
                                           event->position().toPoint().y(), firstVisibleLine());
  // Dragging never selects past the last byte.
  qsizetype target = std::min(hit.position, model_.size() - 1);
  // Skips repaints and signals while the pointer stays on the same byte.
  if (target == model_.cursor() && model_.hasSelection()) return;
  HexEditModel::Column column = model_.column();
  moveCursorTo(target, true);
  model_.setColumn(column);
}

void THexEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !leftButtonDown_) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  leftButtonDown_ = false;
  // Emitted only for a release that follows a handled left press.
  emit clicked();
}

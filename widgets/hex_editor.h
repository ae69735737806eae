// THexEditor: our hex editor control. Sixteen bytes a line: the offset in hexadecimal
// followed by ":", the bytes as hexadecimal pairs, and a character column (0x20-0x7E as
// themselves, "." for every other byte). A per-byte colour callback, a selection, a
// cursor, insert and overwrite modes, read-only use. Only the lines in view are drawn,
// so frames of 64 KiB scroll as quickly as short ones.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <functional>

#include "widgets/hex_edit_model.h"
#include "widgets/hex_view_layout.h"

class THexEditor : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Asked for every byte drawn outside the selection; may change the text colour and the
  // background (an invalid background keeps the editor's own).
  using ByteColorCallback = std::function<void(qsizetype position, QColor& text, QColor& background)>;

  explicit THexEditor(QWidget* parent = nullptr);

  void setData(const QByteArray& bytes);
  const QByteArray& data() const { return model_.data(); }
  qsizetype size() const { return model_.size(); }

  bool isReadOnly() const { return model_.isReadOnly(); }
  void setReadOnly(bool readOnly);
  bool insertMode() const { return model_.insertMode(); }
  void setInsertMode(bool insert);

  qsizetype cursorPosition() const { return model_.cursor(); }
  void setCursorPosition(qsizetype position);
  bool cursorInTextColumn() const { return model_.column() == HexEditModel::Column::Text; }

  bool hasSelection() const { return model_.hasSelection(); }
  // First and last selected byte; -1 when nothing is selected.
  qsizetype selectionStart() const { return model_.selectionStart(); }
  qsizetype selectionEnd() const { return model_.selectionEnd(); }
  // Selects first..last (clamped to the bytes) and scrolls it into view.
  void select(qsizetype first, qsizetype last);
  void clearSelection();

  void setByteColorCallback(ByteColorCallback callback);
  // The text and background a byte is drawn in outside the selection (an invalid
  // background: the editor's own).
  void byteColors(qsizetype position, QColor& text, QColor& background) const;

  // The byte under a point of the viewport, -1 when none.
  qsizetype positionAt(const QPoint& viewportPoint) const;
  // The viewport rectangle of a byte's hexadecimal pair (empty when not in view).
  QRect hexCellRect(qsizetype position) const;
  const HexViewLayout& layout() const { return layout_; }
  // Scrolls so that the byte's line is in view.
  void ensureVisible(qsizetype position);

 signals:
  // The cursor, the selection, the insert mode or read-only state changed.
  void stateChanged();
  // The bytes were changed by typing or deleting.
  void dataChanged();
  // A left click (press and release) placed the cursor.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void updateLayout();
  void updateScrollBars();
  qsizetype firstVisibleLine() const;
  int visibleLineCount() const;
  bool handleNavigationKey(QKeyEvent* event);
  bool handleEditingKey(QKeyEvent* event);
  void afterEdit();
  void moveCursorTo(qsizetype position, bool extend);
  void paintLine(class QPainter& painter, qsizetype line, int y);
  void paintCursor(class QPainter& painter, qsizetype firstLine);

  HexEditModel model_;
  HexViewLayout layout_;
  ByteColorCallback colorCallback_;
  bool leftButtonDown_ = false;
};

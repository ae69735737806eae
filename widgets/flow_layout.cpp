/*
 * Lays out its items left to right in their size hints and wraps to a new line when the next item
 * would cross the right edge. setGeometry places the items and heightForWidth measures them, both
 * through Arrange, so the height Qt reserves matches the placement. The layout owns its items and
 * deletes them when it is destroyed.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace {

constexpr int kSpacing = 6;

}  // namespace

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
  setSpacing(kSpacing);
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

// A zero-height rectangle is enough, because Arrange only reads the width and the starting point.
int FlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const {
  // One line of every item.
  QSize size;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // Spacing is added only before the second and later items.
    size.rwidth() += item->sizeHint().width() + (size.width() > 0 ? spacing() : 0);
    size.setHeight(std::max(size.height(), item->sizeHint().height()));
  }
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const {
  // As narrow as the widest item; the height follows from heightForWidth.
  QSize size;
  // Takes the widest and the tallest minimum among the items, not their sum.
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    // QRect::right() is left + width - 1, hence the + 1. The first item on a line never wraps,
    // even when it is too wide. Example: with a width of 100, items 60 and 50 wide, the second
    // would start at 66 and end at 116, so it moves to the next line.
    if (x > area.x() && x + size.width() > area.right() + 1) {  // the next line
      x = area.x();
      y += lineHeight + spacing();
      lineHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + spacing();
    lineHeight = std::max(lineHeight, size.height());
  }
  const QMargins margins = contentsMargins();
  // The top margin is already counted, because area starts below it.
  return y + lineHeight - rect.y() + margins.bottom();
}

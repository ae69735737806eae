/*
 * Records each column's starting width and its share of their sum, then on every viewport resize
 * spreads the viewport width over the columns by those shares, never below the starting total. A
 * header resize not made by that spreading recomputes the shares, and applying_ tells the two
 * apart.
 */
#include "widgets/proportional_columns.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

std::vector<double> SharesOf(const std::vector<int>& widths) {
  // The divisor is at least 1, so no widths, or all-zero widths, give zero shares instead of a
  // division by zero.
  const double total = std::max(1, std::accumulate(widths.begin(), widths.end(), 0));
  std::vector<double> shares;
  for (int width : widths) shares.push_back(width / total);
  return shares;
}

}  // namespace

ProportionalColumns::ProportionalColumns(QTableView* table) : QObject(table), table_(table) {
  for (int column = 0; column < table->horizontalHeader()->count(); ++column) {
    startWidths_.push_back(table->columnWidth(column));
  }
  shares_ = SharesOf(startWidths_);
  viewport_ = table->viewport();
  viewport_->installEventFilter(this);
  connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (!applying_) TakeUserWidths();
  });
}

int ProportionalColumns::WidthShowingEveryText() const {
  const int start = std::accumulate(startWidths_.begin(), startWidths_.end(), 0);
  double scale = 1.0;
  for (size_t column = 0; column < startWidths_.size(); ++column) {
    const int c = static_cast<int>(column);
    const int needed = std::max(table_->horizontalHeader()->sectionSizeHint(c),
                                static_cast<QAbstractItemView*>(table_)->sizeHintForColumn(c));
    // The factor this column's share needs to fit its widest content: start 400, share 0.25 and
    // needed 150 give 1.5, so 600 in all.
    scale = std::max(scale, needed / (shares_[column] * start));
  }
  return static_cast<int>(std::ceil(start * scale));
}

bool ProportionalColumns::eventFilter(QObject* watched, QEvent* event) {
  // Only the viewport is watched; the table may be half destroyed when other events come.
  if (event->type() == QEvent::Resize && watched == viewport_) FillWidth();
  return QObject::eventFilter(watched, event);
}

void ProportionalColumns::FillWidth() {
  const int start = std::accumulate(startWidths_.begin(), startWidths_.end(), 0);
  const int width = std::max(start, table_->viewport()->width());
  // Set while widths are applied, so the sectionResized handler does not take these changes as the
  // user's.
  applying_ = true;
  int given = 0;
  for (size_t column = 0; column < shares_.size(); ++column) {
    const bool last = column + 1 == shares_.size();
    // The last column takes the remainder so rounding cannot leave the sum off the full width:
    // thirds of 100 give 33, 33, 34.
    const int columnWidth = last ? width - given : static_cast<int>(std::lround(shares_[column] * width));
    table_->setColumnWidth(static_cast<int>(column), columnWidth);
    given += columnWidth;
  }
  applying_ = false;
}

void ProportionalColumns::TakeUserWidths() {
  std::vector<int> widths;
  for (size_t column = 0; column < shares_.size(); ++column) {
    widths.push_back(table_->columnWidth(static_cast<int>(column)));
  }
  shares_ = SharesOf(widths);
}

/*
 * Implements report-style list rows that store a sort key beside each cell's text, and a tree
 * widget that sorts by a clicked header. SetCell and SetCount fill the text and the key; operator<
 * compares keys of the sort column and falls back to text when either side lacks one. HeaderClick
 * keeps the current column and direction and skips one column given at construction.
 */
#include "analysis/statistics/statistics_list.h"

#include <QHeaderView>

#include "engine/core/number_format.h"

namespace {

// The first column holds station names, so it gets the wider width.
constexpr int kCaptionColumnWidth = 160;  // room for an address with its alias
constexpr int kColumnWidth = 90;

}  // namespace

void TStatisticsListItem::SetCell(int column, const QString& text, const QVariant& key) {
  // keys_ grows on demand; columns never written keep an invalid key.
  if (static_cast<size_t>(column) >= keys_.size()) keys_.resize(column + 1);
  keys_[column] = key;
  setText(column, text);
}

void TStatisticsListItem::SetCount(int column, uint64_t value) {
  // Sorting by the unsigned value puts 9 before 1000, whatever the grouped text looks like.
  SetCell(column, QString::fromStdString(FormatGroupedNumber(value)), QVariant::fromValue<qulonglong>(value));
}

bool TStatisticsListItem::operator<(const QTreeWidgetItem& other) const {
  // An item outside a tree compares by column 0.
  const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
  const auto& otherKeys = static_cast<const TStatisticsListItem&>(other).keys_;
  const bool mine = static_cast<size_t>(column) < keys_.size() && keys_[column].isValid();
  const bool theirs = static_cast<size_t>(column) < otherKeys.size() && otherKeys[column].isValid();
  // If either cell has no valid key, the two cells compare by text.
  if (!mine || !theirs) return text(column) < other.text(column);
  return QVariant::compare(keys_[column], otherKeys[column]) == QPartialOrdering::Less;
}

TStatisticsList::TStatisticsList(QWidget* parent, const char* name, const std::vector<const char*>& captions,
                                 int unsortedColumn)
    : QTreeWidget(parent), unsortedColumn_(unsortedColumn) {
  setObjectName(name);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList labels;
  for (const char* caption : captions) labels << caption;
  setColumnCount(static_cast<int>(labels.size()));
  setHeaderLabels(labels);
  for (int column = 0; column < columnCount(); ++column) {
    setColumnWidth(column, column == 0 ? kCaptionColumnWidth : kColumnWidth);
  }
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  // Column -1 shows no sort indicator until the first sort.
  header()->setSortIndicator(-1, Qt::AscendingOrder);
  connect(header(), &QHeaderView::sectionClicked, this, &TStatisticsList::HeaderClick);
}

void TStatisticsList::HeaderClick(int column) {
  if (column == unsortedColumn_) {
    // Puts the indicator back where the last sort left it, so a click on the skipped column shows
    // no change.
    header()->setSortIndicator(sortColumn_, order_);
    return;
  }
  // Example: the first click on a column sorts it ascending, the second descending, the third
  // ascending; a click on another column starts at ascending.
  order_ = column == sortColumn_ && order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  sortColumn_ = column;
  sortItems(column, order_);
}

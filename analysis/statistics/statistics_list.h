// TStatisticsList: the report-style list of a statistics page. Each cell carries a sort
// key beside its text; clicking a column header sorts by that column ascending, clicking
// it again reverses the order. Rows keep the index of the record they show.
#pragma once

#include <QTreeWidget>
#include <QVariant>
#include <cstdint>
#include <vector>

class TStatisticsListItem : public QTreeWidgetItem {
 public:
  explicit TStatisticsListItem(int record) : record_(record) {}
  int Record() const { return record_; }
  // Writes a cell's text and the key it sorts by.
  void SetCell(int column, const QString& text, const QVariant& key);
  // Writes a count: grouped digits, sorted by value.
  void SetCount(int column, uint64_t value);
  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  int record_;
  std::vector<QVariant> keys_;
};

class TStatisticsList : public QTreeWidget {
  Q_OBJECT

 public:
  // `unsortedColumn` names a column whose header clicks are ignored (-1 for none).
  TStatisticsList(QWidget* parent, const char* name, const std::vector<const char*>& captions,
                  int unsortedColumn = -1);

  TStatisticsListItem* Row(int index) const { return static_cast<TStatisticsListItem*>(topLevelItem(index)); }
  Qt::SortOrder Order() const { return order_; }

 public slots:
  void HeaderClick(int column);

 private:
  int unsortedColumn_;
  int sortColumn_ = -1;
  Qt::SortOrder order_ = Qt::AscendingOrder;
};

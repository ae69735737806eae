// Keeps the columns of a table in the proportions they have when this is installed: as
// the table is resized they share its whole width in those proportions, never narrower
// than they started (the table scrolls instead). A column the user drags to a new width
// sets the proportions from then on.
#pragma once

#include <QObject>
#include <vector>

class QTableView;

class ProportionalColumns : public QObject {
 public:
  // A child of the table; the table's columns must have their starting widths.
  explicit ProportionalColumns(QTableView* table);

  // The total width the columns would need so each one shows its widest text (header
  // included) while keeping the proportions.
  int WidthShowingEveryText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillWidth();
  void TakeUserWidths();

  QTableView* table_;
  QObject* viewport_;
  std::vector<int> startWidths_;
  std::vector<double> shares_;
  bool applying_ = false;
};

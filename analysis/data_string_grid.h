// The packet list's table: rows are summarised just before they are drawn, pressing the
// right mouse button on a selected row drags the selected packets, the current row stays
// highlighted while the focus is elsewhere, and a header click sorts by its column.
#pragma once

#include <QTableView>

class PacketListModel;

class TDataStringGrid : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 16;

  explicit TDataStringGrid(PacketListModel* model, QWidget* parent = nullptr);

  // The first row in view and how many whole rows fit.
  int TopRow() const;
  int VisibleRowCount() const;
  // Summarises the rows in view (and the one below) that need it.
  void FillVisibleRows();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Rows are of one height: the scroll range lets the last row be shown whole, also when
  // a scroll bar appearing has just made the view shorter; a view showing the last row
  // keeps showing it whole.
  void updateGeometries() override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void StartPacketDrag();

  PacketListModel* model_;
};

// The packet list's table: rows are summarised just before they are drawn, pressing the
// right mouse button on a selected row drags the selected packets, and F3 asks for the
// next match of the last search.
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

 signals:
  void searchNextKeyPressed();  // F3

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StartPacketDrag();

  PacketListModel* model_;
};

// The packet list's column widths: fitted to the first rows' texts when they arrive, so
// that no number or time is cut while space is left over; once the user sizes a column,
// the widths are kept in the settings store and every new list takes them instead.
#pragma once

#include <QObject>

class QTableView;

class PacketListColumns : public QObject {
  Q_OBJECT

 public:
  static constexpr char kStoredWidthsValue[] = "PktListColumnWidths";

  // Applies the stored widths, when there are any, to the view's columns.
  explicit PacketListColumns(QTableView* view);

  // After rows were added: the first time the list has rows, and no stored widths were
  // applied, every column is fitted to its texts and the Summary column gets the rest.
  void FitToFirstRows();

 private:
  bool ApplyStoredWidths();
  void StoreWidths() const;

  QTableView* view_;
  bool fitted_ = false;
  bool sizing_ = false;  // the widths change by this class, not by the user
};

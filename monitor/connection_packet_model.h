// The packet grid of a connection analyst window: one row per shown connection packet,
// numbered from 1. Protocol, addresses and summary are asked from the decoders when a row
// is first shown (counted in the packet's fill counter); before that a row shows the texts
// of its connection record. While no packet is shown the grid keeps one empty row.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "sdk/zvsdk.h"

class ConnectionPacketModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { IdColumn, ProtocolColumn, LocalColumn, RemoteColumn, WayColumn, SummaryColumn, LengthColumn,
                TimerColumn, ColumnCount };

  explicit ConnectionPacketModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rows shown now (0 while the grid holds only its empty row).
  int ShownRowCount() const { return static_cast<int>(rows_.size()); }
  // The packet of a row (0-based); null for the empty row. Borrowed from the window.
  CAPTURE_CONNECTION_PACKET* PacketAt(int row) const;
  void AddRow(CAPTURE_CONNECTION_PACKET* packet);
  void Clear();
  // Summarises the row when it has not been; its summary text afterwards (empty when the
  // decoders cannot summarise it).
  QString SummaryText(int row) const;

 private:
  struct Row {
    explicit Row(CAPTURE_CONNECTION_PACKET* shown) : packet(shown) {}
    CAPTURE_CONNECTION_PACKET* packet;
    bool filled = false;
    QString protocol, local, remote, summary;
  };
  void FillRow(Row& row) const;

  mutable std::vector<Row> rows_;
};

// The packet list of an analysis window as a table model. The window's displayed packets
// (one reference each) are its rows; the address, summary and protocol texts of a row are
// asked from the decoders only when the row is shown (FillRows), counted in the packet's
// fill counter, and kept for a bounded number of recently shown rows. While the list is
// empty the table keeps one empty row. A malformed or cut-short packet's row has a
// background of its own (kMalformedBackground) and says so in its tooltip.
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QColor>
#include <QString>
#include <optional>

#include "engine/packets/packet_list.h"

class PacketListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { IdColumn, SourceColumn, DestinationColumn, LengthColumn, SummaryColumn, ProtocolColumn,
                TimeColumn, AdapterColumn, ColumnCount };
  static constexpr int kTextCacheRows = 20000;
  static constexpr QRgb kMalformedBackground = 0xFFFFD0D0;

  explicit PacketListModel(QObject* parent = nullptr);
  ~PacketListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The placeholder row of an empty list can be neither current nor selected, so a list
  // that gets the keyboard before its first packet leaves that packet to be chosen.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const PacketList& Packets() const { return packets_; }
  ZV_CATPURE_DATA_PACKET* PacketAt(qsizetype index) const;

  // Takes over the caller's reference. The row appears at the next PublishRows.
  void Append(ZV_CATPURE_DATA_PACKET* packet);
  // Texts the capture-time pass made for the packet just appended (a summary record, or
  // none for "Unknown").
  void SetLastRowTexts(const ZV_PACKET_SUMMARY* summary);
  // Makes the rows of the packets appended since the last call part of the table.
  void PublishRows();
  // Summarises every row of first..last (clamped) whose texts are not at hand: rows never
  // summarised, rows whose summary failed, rows whose texts were dropped from the cache.
  // Meant for rows about to be drawn, so it signals nothing.
  void FillRows(qsizetype first, qsizetype last);
  // The row's summary text, summarising the row first when its texts are not at hand;
  // none when the decoders cannot summarise the packet.
  std::optional<QString> SummaryText(qsizetype index);
  // Releases every packet; the table goes back to its one empty row.
  void Clear();

 private:
  struct RowTexts {
    QString source, destination, summary, protocol;
    signed char malformed = -1;  // the malformed mark: -1 until asked for
  };
  // True when the row's packet is malformed or cut short (asked once per cached row).
  bool Malformed(qsizetype index) const;
  // Summarises the row now; a failed summary shows "Unknown" and sets the fill counter
  // and the colour to 0.
  void FillPacketRow(qsizetype index);
  void StoreTexts(qsizetype index, const ZV_PACKET_SUMMARY* summary);
  QString CellText(qsizetype index, int column) const;

  PacketList packets_;
  qsizetype publishedRows_ = 0;
  mutable QCache<qsizetype, RowTexts> texts_;
};

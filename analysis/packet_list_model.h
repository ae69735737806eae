// The packet list of an analysis window as a table model. The window's listed packets
// (one reference each, in capture order) are numbered by that order; the table's rows
// show the displayed ones through a row mapping (a display filter hides packets, a sort
// reorders them; a packet's number never changes). The address, summary and protocol
// texts of a packet are asked from the decoders only when its row is shown (FillRows),
// counted in the packet's fill counter, and kept, keyed by the packet, for a bounded
// number of recently shown packets. While no row is displayed the table keeps one empty
// row. A malformed or cut-short packet's row has a background of its own
// (kMalformedBackground) and says so in its tooltip. Sorting by a column orders the rows
// by that column's keys (packet_sort_keys.h); rows added while sorted join in their
// places; the ID column ascending is capture order. Views keep their selection on the
// same packets through a sort. Keys that take long to make (the decoders' texts of a
// large list) are made on the event loop a slice at a time, the rows ordered once all
// are there (sortProgress tells how far).
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QColor>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/packet_list/packet_sort_keys.h"
#include "engine/packets/packet_list.h"

class PacketListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { IdColumn, SourceColumn, DestinationColumn, LengthColumn, SummaryColumn, ProtocolColumn,
                TimeColumn, AdapterColumn, ColumnCount };
  static constexpr int kTextCacheRows = 20000;
  static constexpr QRgb kMalformedBackground = 0xFFFFD0D0;
  // Displayed rows as indexes into Packets().
  using RowMap = std::vector<uint32_t>;

  explicit PacketListModel(QObject* parent = nullptr);
  ~PacketListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The placeholder row of an empty list can be neither current nor selected, so a list
  // that gets the keyboard before its first packet leaves that packet to be chosen.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  static constexpr int kSortSliceMs = 100;

  // Every listed packet in capture order, displayed or not; packet number = index + 1.
  const PacketList& Packets() const { return packets_; }
  // Rows displayed now (the empty row not counted).
  qsizetype DisplayedRows() const { return static_cast<qsizetype>(rows_.size()); }
  // The packet of a displayed row; none for a row that shows no packet.
  ZV_CATPURE_DATA_PACKET* PacketAt(qsizetype row) const;
  // The index in Packets() of a displayed row's packet, -1 for none.
  qsizetype PacketIndexAt(qsizetype row) const;
  // The row that displays the packet of that index, -1 when none does.
  qsizetype RowOfPacket(qsizetype packetIndex) const;
  // The row a displayed packet appended now would get.
  qsizetype NextRow() const { return static_cast<qsizetype>(rows_.size() + pendingRows_.size()); }

  // Takes over the caller's reference. A displayed packet's row appears at the next
  // PublishRows.
  void Append(ZV_CATPURE_DATA_PACKET* packet, bool displayed = true);
  // Texts the capture-time pass made for the packet just appended (a summary record, or
  // none for "Unknown").
  void SetLastPacketTexts(const ZV_PACKET_SUMMARY* summary);
  // Makes the rows of the displayed packets appended since the last call part of the table.
  void PublishRows();
  // Replaces the displayed rows (packet indexes, each below Packets().size()).
  void SetRows(RowMap rows);
  // Adds rows (packet indexes) after the displayed ones.
  void AddRows(const RowMap& rows);
  // Summarises every packet shown in rows first..last (clamped) whose texts are not at
  // hand: never summarised, summary failed, or texts dropped from the cache. Meant for
  // rows about to be drawn, so it signals nothing.
  void FillRows(qsizetype first, qsizetype last);
  // The row's summary text, summarising its packet first when its texts are not at hand;
  // none when the decoders cannot summarise the packet.
  std::optional<QString> SummaryText(qsizetype row);
  // Releases every packet; the table goes back to its one empty row.
  void Clear();

 signals:
  // While a sort's keys are being made: how many packets have theirs; keyed == total once
  // the rows are in their new order.
  void sortProgress(qsizetype keyed, qsizetype total);

 private:
  // Makes sort keys for one slice; once all are made, orders the rows.
  void SortSlice();
  bool MakingKeys() const { return keyTimer_.isActive(); }
  struct PacketTexts {
    QString source, destination, summary, protocol;
    signed char malformed = -1;  // the malformed mark: -1 until asked for
  };
  // True when the packet is malformed or cut short (asked once per cached packet).
  bool Malformed(uint32_t packetIndex) const;
  // Summarises the packet now; a failed summary shows "Unknown" and sets the fill counter
  // and the colour to 0.
  void FillPacket(uint32_t packetIndex);
  void StoreTexts(uint32_t packetIndex, const ZV_PACKET_SUMMARY* summary);
  QString CellText(uint32_t packetIndex, int column) const;
  // Inserts the rows at the end of the table, the empty row becoming the first of them;
  // a sorted table then moves them to their places.
  void InsertRows(const RowMap& rows);
  bool Sorted() const { return sortColumn_ != IdColumn || sortOrder_ != Qt::AscendingOrder; }
  bool RowLess(uint32_t a, uint32_t b) const;
  // Rearranges the rows, keeping persistent indexes (selection, current row) on their packets.
  template <typename Reorder>
  void ReorderRows(Reorder reorder);

  PacketList packets_;
  RowMap rows_;
  RowMap pendingRows_;  // displayed packets appended since the last PublishRows
  mutable QCache<uint32_t, PacketTexts> texts_;
  int sortColumn_ = IdColumn;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  PacketSortKeys sortKeys_;
  QTimer keyTimer_;
};

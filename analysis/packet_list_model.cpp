/*
 * Serves captured packets to a table view as rows. packets_ holds every packet in capture order,
 * rows_ maps each shown row to a packet index, and an empty list still shows one blank,
 * unselectable row. Packets arrive through Append and become visible in batches through
 * PublishRows or AddRows. Their address, summary and protocol texts live in a cache of at most
 * kTextCacheRows entries, filled by FillRows. Sorting builds keys in timed slices on a
 * zero-interval timer, then reorders rows_ while keeping persistent indexes on the same packets;
 * rows added later are merged into the sorted order.
 */
#include "analysis/packet_list_model.h"
#include "analysis/packet_list/packet_time_column.h"

#include <QColor>
#include <algorithm>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/malformed_mark.h"
#include "engine/packets/adapter_block.h"
#include "widgets/display_conversions.h"

namespace {

const char* const kHeaders[PacketListModel::ColumnCount] = {
    "ID", "Source Address", "Destination Address", "Length", "Summary", "Protocol", "Time", "Adapter Name"};

}  // namespace

// The zero-interval timer runs SortSlice whenever the event loop is free, so making keys for a
// long list is spread over many turns.
PacketListModel::PacketListModel(QObject* parent) : QAbstractTableModel(parent), texts_(kTextCacheRows) {
  keyTimer_.setInterval(0);
  connect(&keyTimer_, &QTimer::timeout, this, &PacketListModel::SortSlice);
  // A format change alters only the Time texts, so only that column is repainted; an empty list
  // has just the placeholder row and nothing to repaint.
  connect(&PacketListPreferences::Instance(), &PacketListPreferences::formatChanged, this, [this] {
    if (!rows_.empty()) emit dataChanged(index(0, TimeColumn), index(rowCount() - 1, TimeColumn));
  });
}

// The packets are released through ReleasePacketList, the same way Clear releases them.
PacketListModel::~PacketListModel() { ReleasePacketList(packets_); }

int PacketListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Never fewer than one row: with no packets, row 0 is a placeholder whose data is empty and
  // whose flags are NoItemFlags.
  return static_cast<int>(std::max<size_t>(rows_.size(), 1));
}

Qt::ItemFlags PacketListModel::flags(const QModelIndex& index) const {
  return rows_.empty() ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
}

int PacketListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PacketListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
  return QString(kHeaders[section]);
}

qsizetype PacketListModel::PacketIndexAt(qsizetype row) const {
  // Gives -1 for any row outside rows_, including the placeholder row of an empty list.
  return row >= 0 && row < DisplayedRows() ? static_cast<qsizetype>(rows_[static_cast<size_t>(row)]) : -1;
}

ZV_CATPURE_DATA_PACKET* PacketListModel::PacketAt(qsizetype row) const {
  const qsizetype packetIndex = PacketIndexAt(row);
  return packetIndex < 0 ? nullptr : packets_[static_cast<size_t>(packetIndex)];
}

qsizetype PacketListModel::RowOfPacket(qsizetype packetIndex) const {
  if (packetIndex < 0) return -1;
  // A linear search, because sorting leaves rows_ in no order that could be searched faster.
  const auto found = std::find(rows_.begin(), rows_.end(), static_cast<uint32_t>(packetIndex));
  return found == rows_.end() ? -1 : found - rows_.begin();
}

QVariant PacketListModel::data(const QModelIndex& index, int role) const {
  const qsizetype packetIndex = PacketIndexAt(index.row());
  if (packetIndex < 0) return {};
  const auto packet = static_cast<uint32_t>(packetIndex);
  if (role == Qt::DisplayRole) return CellText(packet, index.column());
  // The Summary text takes the colour FillPacket stored in the packet.
  if (role == Qt::ForegroundRole && index.column() == SummaryColumn) return ColorFromColorref(packets_[packet]->Color);
  if ((role == Qt::BackgroundRole || role == Qt::ToolTipRole) && Malformed(packet)) {
    if (role == Qt::BackgroundRole) return QColor::fromRgb(kMalformedBackground);
    return QStringLiteral("Malformed or truncated");
  }
  return {};
}

// The decoder is asked once per cache entry and its answer is kept in the entry; a negative value
// means not yet asked. A packet whose texts are not cached, or were evicted, is not marked.
bool PacketListModel::Malformed(uint32_t packetIndex) const {
  PacketTexts* texts = texts_.object(packetIndex);
  if (texts == nullptr) return false;  // not shown yet
  if (texts->malformed < 0) {
    BYTE malformed = 0;
    PsIsPacketMalformed(packets_[packetIndex], &malformed);
    texts->malformed = malformed != 0 ? 1 : 0;
  }
  return texts->malformed == 1;
}

QString PacketListModel::CellText(uint32_t packetIndex, int column) const {
  const ZV_CATPURE_DATA_PACKET* packet = packets_[packetIndex];
  switch (column) {
    // IDs count from 1, so packet index 0 shows as 1.
    case IdColumn: return QString::number(qulonglong{packetIndex} + 1);
    case LengthColumn: return QString::number(packet->Header.CapturedLength);
    case TimeColumn: return TimeColumnText(packets_, packetIndex, PacketListPreferences::Instance().Format());
    case AdapterColumn:
      return packet->Adapter != nullptr ? QString::fromStdString(packet->Adapter->Description) : QString();
    default: break;
  }
  // The four summary texts come only from the cache; an uncached packet shows empty cells until
  // FillRows fills it.
  const PacketTexts* texts = texts_.object(packetIndex);
  if (texts == nullptr) return {};
  switch (column) {
    case SourceColumn: return texts->source;
    case DestinationColumn: return texts->destination;
    case SummaryColumn: return texts->summary;
    case ProtocolColumn: return texts->protocol;
    default: return {};
  }
}

void PacketListModel::Append(ZV_CATPURE_DATA_PACKET* packet, bool displayed) {
  // Only the index is queued, and the row appears at the next PublishRows. The index is taken
  // before push_back, so it is the new packet's position.
  if (displayed) pendingRows_.push_back(static_cast<uint32_t>(packets_.size()));
  packets_.push_back(packet);
}

// Pairs with Append: the texts go to the packet appended last.
void PacketListModel::SetLastPacketTexts(const ZV_PACKET_SUMMARY* summary) {
  if (!packets_.empty()) StoreTexts(static_cast<uint32_t>(packets_.size() - 1), summary);
}

void PacketListModel::StoreTexts(uint32_t packetIndex, const ZV_PACKET_SUMMARY* summary) {
  auto* texts = new PacketTexts;
  if (summary != nullptr) {
    texts->source = FieldText(summary->Source);
    texts->destination = FieldText(summary->Destination);
    texts->summary = FieldText(summary->Summary);
    texts->protocol = FieldText(summary->Protocol);
  } else {
    // A failed summary shows Unknown in all four text columns.
    texts->source = texts->destination = texts->summary = texts->protocol = QStringLiteral("Unknown");
  }
  texts_.insert(packetIndex, texts);
}

void PacketListModel::PublishRows() {
  if (pendingRows_.empty()) return;
  InsertRows(pendingRows_);
  pendingRows_.clear();
}

void PacketListModel::AddRows(const RowMap& rows) {
  if (!rows.empty()) InsertRows(rows);
}

void PacketListModel::InsertRows(const RowMap& rows) {
  auto first = rows.begin();
  // rowCount already reports one row while the list is empty, so the first new row takes the
  // placeholder's place through dataChanged instead of an insertion. Example: three rows on an
  // empty list give one dataChanged and an insert of rows 1 to 2.
  if (rows_.empty()) {
    // The empty row becomes the first new row.
    rows_.push_back(*first++);
    emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
  }
  // firstNew is where the unsorted tail starts; it is 0 when the placeholder was taken, since
  // every row is new then.
  const auto firstNew = static_cast<int>(rows_.size() - (first == rows.begin() ? 0 : 1));
  if (first != rows.end()) {
    const int firstInserted = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), firstInserted, firstInserted + static_cast<int>(rows.end() - first) - 1);
    rows_.insert(rows_.end(), first, rows.end());
    endInsertRows();
  }
  if (!Sorted() || MakingKeys()) return;  // a sort still making keys orders every row at its end
  // With no deadline, this keys all the packets added since the last update before the merge uses
  // them.
  sortKeys_.Update(packets_, sortColumn_, PacketListPreferences::Instance().Format());
  // Only the new tail is sorted, then merged with the already-sorted head, so the existing rows
  // are not sorted again.
  ReorderRows([this, firstNew](RowMap& rows) {
    const auto less = [this](uint32_t a, uint32_t b) { return RowLess(a, b); };
    std::sort(rows.begin() + firstNew, rows.end(), less);
    std::inplace_merge(rows.begin(), rows.begin() + firstNew, rows.end(), less);
  });
}

void PacketListModel::SetRows(RowMap rows) {
  // Replaces the whole row map and drops the rows still waiting for PublishRows. When a sort is
  // active and its keys are ready, the rows are sorted before the reset ends, so the view first
  // sees them in order.
  beginResetModel();
  rows_ = std::move(rows);
  pendingRows_.clear();
  if (Sorted() && !MakingKeys()) {
    sortKeys_.Update(packets_, sortColumn_, PacketListPreferences::Instance().Format());
    std::sort(rows_.begin(), rows_.end(), [this](uint32_t a, uint32_t b) { return RowLess(a, b); });
  }
  endResetModel();
}

void PacketListModel::sort(int column, Qt::SortOrder order) {
  // An out-of-range column is ignored; a valid one starts the key timer and runs a first slice at
  // once.
  if (column < 0 || column >= ColumnCount) return;
  sortColumn_ = column;
  sortOrder_ = order;
  keyTimer_.start();
  SortSlice();  // a small list is sorted at once
}

// Each slice keys packets for up to kSortSliceMs. Until every packet has a key, it reports
// progress and returns with the timer still running; the final slice stops the timer, sorts every
// row and reports total of total.
void PacketListModel::SortSlice() {
  const bool keyed = sortKeys_.Update(packets_, sortColumn_, PacketListPreferences::Instance().Format(),
                                      QDeadlineTimer(kSortSliceMs));
  const auto total = static_cast<qsizetype>(packets_.size());
  if (!keyed) {
    emit sortProgress(static_cast<qsizetype>(sortKeys_.Keyed()), total);
    return;
  }
  keyTimer_.stop();
  ReorderRows([this](RowMap& rows) {
    std::sort(rows.begin(), rows.end(), [this](uint32_t a, uint32_t b) { return RowLess(a, b); });
  });
  emit sortProgress(total, total);
}

bool PacketListModel::RowLess(uint32_t a, uint32_t b) const {
  // Descending order swaps the arguments, so equal keys come out in reverse capture order.
  return sortOrder_ == Qt::AscendingOrder ? sortKeys_.Less(a, b) : sortKeys_.Less(b, a);
}

template <typename Reorder>
void PacketListModel::ReorderRows(Reorder reorder) {
  // An empty map has only the placeholder row, so there is nothing to move.
  if (rows_.empty()) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Persistent indexes are recorded as packet indexes before the reorder and then mapped to those
  // packets' new rows.
  const QModelIndexList before = persistentIndexList();
  std::vector<qsizetype> packetsBefore;
  for (const QModelIndex& index : before) packetsBefore.push_back(PacketIndexAt(index.row()));
  reorder(rows_);
  // The table from packet to row is built only when there are persistent indexes to map.
  std::vector<int> rowOfPacket(before.isEmpty() ? 0 : packets_.size(), -1);
  if (!before.isEmpty()) {
    for (size_t row = 0; row < rows_.size(); ++row) rowOfPacket[rows_[row]] = static_cast<int>(row);
  }
  QModelIndexList after;
  for (qsizetype i = 0; i < before.size(); ++i) {
    const qsizetype packet = packetsBefore[static_cast<size_t>(i)];
    // An index that pointed at no packet becomes invalid.
    after.push_back(packet < 0 ? QModelIndex() : index(rowOfPacket[static_cast<size_t>(packet)], before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Clamps the range to the shown rows; FillRows(-5, 10) on three rows covers rows 0 to 2. A packet
// is summarised again when its fill counter is zero or its texts have left the cache.
void PacketListModel::FillRows(qsizetype first, qsizetype last) {
  first = std::max<qsizetype>(first, 0);
  last = std::min<qsizetype>(last, DisplayedRows() - 1);
  for (qsizetype row = first; row <= last; ++row) {
    const uint32_t packet = rows_[static_cast<size_t>(row)];
    if (packets_[packet]->FillCounter == 0 || !texts_.contains(packet)) FillPacket(packet);
  }
}

// Fills the row first. It gives nullopt for a row with no packet, or for a packet whose summary
// failed, which leaves its fill counter at zero.
std::optional<QString> PacketListModel::SummaryText(qsizetype row) {
  const qsizetype packetIndex = PacketIndexAt(row);
  if (packetIndex < 0) return std::nullopt;
  FillRows(row, row);
  const auto packet = static_cast<uint32_t>(packetIndex);
  const PacketTexts* texts = texts_.object(packet);
  if (packets_[packet]->FillCounter == 0 || texts == nullptr) return std::nullopt;
  return texts->summary;
}

// On success, the fill counter is incremented and the colour is derived from the summary's paths;
// on failure, the counter and colour go to zero and the texts read Unknown.
void PacketListModel::FillPacket(uint32_t packetIndex) {
  ZV_CATPURE_DATA_PACKET* packet = packets_[packetIndex];
  ZV_PACKET_SUMMARY summary;
  if (PsGetPacketSummary(packet, &summary) == PS_SUCCESS) {
    ++packet->FillCounter;
    DWORD colour = 0;
    // The decoder's path count is not trusted beyond the record's room.
    PsGetPacketColor(&colour, summary.PathHandles, std::min<DWORD>(summary.PathCount, ZV_MAX_PATH_ENTRIES));
    packet->Color = colour;
    StoreTexts(packetIndex, &summary);
  } else {
    packet->FillCounter = 0;
    packet->Color = 0;
    StoreTexts(packetIndex, nullptr);
  }
}

// The reset brackets the release of the packets, so the view reads no released packet. The rows,
// cached texts, sort keys and key timer go with the packets.
void PacketListModel::Clear() {
  beginResetModel();
  ReleasePacketList(packets_);
  rows_.clear();
  pendingRows_.clear();
  texts_.clear();
  sortKeys_.Clear();
  keyTimer_.stop();
  endResetModel();
}

#include "analysis/packet_list_model.h"
#include "analysis/packet_list/packet_time_column.h"

#include <QColor>

#include "engine/dissection/analysis_pass.h"
#include "engine/dissection/malformed_mark.h"
#include "engine/packets/adapter_block.h"
#include "widgets/display_conversions.h"

namespace {

const char* const kHeaders[PacketListModel::ColumnCount] = {
    "ID", "Source Address", "Destination Address", "Length", "Summary", "Protocol", "Time", "Adapter Name"};

}  // namespace

PacketListModel::PacketListModel(QObject* parent) : QAbstractTableModel(parent), texts_(kTextCacheRows) {
  connect(&PacketListPreferences::Instance(), &PacketListPreferences::formatChanged, this, [this] {
    if (publishedRows_ > 0) emit dataChanged(index(0, TimeColumn), index(rowCount() - 1, TimeColumn));
  });
}

PacketListModel::~PacketListModel() { ReleasePacketList(packets_); }

int PacketListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::max<qsizetype>(publishedRows_, 1));
}

Qt::ItemFlags PacketListModel::flags(const QModelIndex& index) const {
  return publishedRows_ == 0 ? Qt::NoItemFlags : QAbstractTableModel::flags(index);
}

int PacketListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PacketListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) return {};
  return QString(kHeaders[section]);
}

ZV_CATPURE_DATA_PACKET* PacketListModel::PacketAt(qsizetype index) const {
  return index >= 0 && index < publishedRows_ ? packets_[static_cast<size_t>(index)] : nullptr;
}

QVariant PacketListModel::data(const QModelIndex& index, int role) const {
  ZV_CATPURE_DATA_PACKET* packet = PacketAt(index.row());
  if (packet == nullptr) return {};
  if (role == Qt::DisplayRole) return CellText(index.row(), index.column());
  if (role == Qt::ForegroundRole && index.column() == SummaryColumn) return ColorFromColorref(packet->Color);
  if ((role == Qt::BackgroundRole || role == Qt::ToolTipRole) && Malformed(index.row())) {
    if (role == Qt::BackgroundRole) return QColor::fromRgb(kMalformedBackground);
    return QStringLiteral("Malformed or truncated");
  }
  return {};
}

bool PacketListModel::Malformed(qsizetype index) const {
  RowTexts* texts = texts_.object(index);
  if (texts == nullptr) return false;  // not shown yet
  if (texts->malformed < 0) {
    BYTE malformed = 0;
    PsIsPacketMalformed(packets_[static_cast<size_t>(index)], &malformed);
    texts->malformed = malformed != 0 ? 1 : 0;
  }
  return texts->malformed == 1;
}

QString PacketListModel::CellText(qsizetype index, int column) const {
  const ZV_CATPURE_DATA_PACKET* packet = packets_[static_cast<size_t>(index)];
  switch (column) {
    case IdColumn: return QString::number(index + 1);
    case LengthColumn: return QString::number(packet->Header.CapturedLength);
    case TimeColumn: return TimeColumnText(packets_, static_cast<size_t>(index), PacketListPreferences::Instance().Format());
    case AdapterColumn:
      return packet->Adapter != nullptr ? QString::fromStdString(packet->Adapter->Description) : QString();
    default: break;
  }
  const RowTexts* texts = texts_.object(index);
  if (texts == nullptr) return {};
  switch (column) {
    case SourceColumn: return texts->source;
    case DestinationColumn: return texts->destination;
    case SummaryColumn: return texts->summary;
    case ProtocolColumn: return texts->protocol;
    default: return {};
  }
}

void PacketListModel::Append(ZV_CATPURE_DATA_PACKET* packet) { packets_.push_back(packet); }

void PacketListModel::SetLastRowTexts(const ZV_PACKET_SUMMARY* summary) {
  if (!packets_.empty()) StoreTexts(static_cast<qsizetype>(packets_.size()) - 1, summary);
}

void PacketListModel::StoreTexts(qsizetype index, const ZV_PACKET_SUMMARY* summary) {
  auto* texts = new RowTexts;
  if (summary != nullptr) {
    texts->source = FieldText(summary->Source);
    texts->destination = FieldText(summary->Destination);
    texts->summary = FieldText(summary->Summary);
    texts->protocol = FieldText(summary->Protocol);
  } else {
    texts->source = texts->destination = texts->summary = texts->protocol = QStringLiteral("Unknown");
  }
  texts_.insert(index, texts);
}

void PacketListModel::PublishRows() {
  qsizetype total = static_cast<qsizetype>(packets_.size());
  if (total == publishedRows_) return;
  qsizetype firstNew = publishedRows_;
  if (firstNew == 0) {
    // The empty row becomes the first packet's row.
    publishedRows_ = 1;
    emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
    firstNew = 1;
  }
  if (total > firstNew) {
    beginInsertRows(QModelIndex(), static_cast<int>(firstNew), static_cast<int>(total - 1));
    publishedRows_ = total;
    endInsertRows();
  }
}

void PacketListModel::FillRows(qsizetype first, qsizetype last) {
  first = std::max<qsizetype>(first, 0);
  last = std::min<qsizetype>(last, publishedRows_ - 1);
  for (qsizetype row = first; row <= last; ++row) {
    if (packets_[static_cast<size_t>(row)]->FillCounter == 0 || !texts_.contains(row)) FillPacketRow(row);
  }
}

std::optional<QString> PacketListModel::SummaryText(qsizetype index) {
  if (PacketAt(index) == nullptr) return std::nullopt;
  FillRows(index, index);
  const RowTexts* texts = texts_.object(index);
  if (packets_[static_cast<size_t>(index)]->FillCounter == 0 || texts == nullptr) return std::nullopt;
  return texts->summary;
}

void PacketListModel::FillPacketRow(qsizetype index) {
  ZV_CATPURE_DATA_PACKET* packet = packets_[static_cast<size_t>(index)];
  ZV_PACKET_SUMMARY summary;
  if (PsGetPacketSummary(packet, &summary) == PS_SUCCESS) {
    ++packet->FillCounter;
    DWORD colour = 0;
    // The decoder's path count is not trusted beyond the record's room.
    PsGetPacketColor(&colour, summary.PathHandles, std::min<DWORD>(summary.PathCount, ZV_MAX_PATH_ENTRIES));
    packet->Color = colour;
    StoreTexts(index, &summary);
  } else {
    packet->FillCounter = 0;
    packet->Color = 0;
    StoreTexts(index, nullptr);
  }
}

void PacketListModel::Clear() {
  beginResetModel();
  ReleasePacketList(packets_);
  publishedRows_ = 0;
  texts_.clear();
  endResetModel();
}

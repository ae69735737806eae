/*
 * Serves the rows of a packet table to Qt views, each row holding a borrowed packet pointer plus
 * cached display texts. ID, direction, length and time are read from the packet on every request.
 * Protocol, addresses and summary are decoded once, lazily, the first time data() or SummaryText()
 * needs them. AddRow reuses the blank placeholder row for the first packet and inserts rows after
 * that, and Clear goes back to the single placeholder.
 */
#include "monitor/connection_packet_model.h"

#include <algorithm>
#include <cstring>

#include "engine/connections/connection_packet.h"
#include "engine/connections/connection_texts.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/packets/packet_time_text.h"

namespace {

// Both arrays are indexed by the Column enum, so they must keep its order and have ColumnCount
// entries; each width becomes a size hint with a height of 16.
constexpr int kWidths[] = {25, 50, 120, 120, 75, 250, 50, 170};
constexpr const char* kHeaders[] = {"ID", "Protocol", "Local Address", "Remote Address", "Way", "Summary", "Length", "Timer"};

QString MediumText(DWORD medium) {
  if (medium == ZV_MEDIUM_CONNECTION_TCP) return "TCP";
  if (medium == ZV_MEDIUM_CONNECTION_UDP) return "UDP";
  if (medium == ZV_MEDIUM_CONNECTION_IP) return "IP";
  return "Unknown";
}

QString WayText(DWORD direction) {
  if (direction == ZV_DIRECTION_OUTGOING) return "Outgoing";
  if (direction == ZV_DIRECTION_INCOMING) return "Incoming";
  return "Unknown";
}

// "%s:%d" with the dotted address.
QString EndText(DWORD address, WORD port) { return QString::fromStdString(ConnectionEndpointPlainText(address, port)); }

// Reads at most the array's size, so a field that fills the buffer with no terminating zero still
// converts within bounds.
QString Bounded(const char (&text)[ZV_SUMMARY_TEXT]) { return QString::fromUtf8(text, strnlen(text, sizeof text)); }

}  // namespace

ConnectionPacketModel::ConnectionPacketModel(QObject* parent) : QAbstractTableModel(parent) {}

int ConnectionPacketModel::rowCount(const QModelIndex& parent) const {
  // Never fewer than one row: with no packets the view shows one blank row, which data() answers
  // with an empty value because its row is not below ShownRowCount().
  return parent.isValid() ? 0 : std::max(1, ShownRowCount());
}

int ConnectionPacketModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ConnectionPacketModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return kHeaders[section];
  if (role == Qt::SizeHintRole) return QSize(kWidths[section], 16);
  return {};
}

CAPTURE_CONNECTION_PACKET* ConnectionPacketModel::PacketAt(int row) const {
  return row >= 0 && row < ShownRowCount() ? rows_[static_cast<size_t>(row)].packet : nullptr;
}

void ConnectionPacketModel::AddRow(CAPTURE_CONNECTION_PACKET* packet) {
  // The counter starts at zero for each added row and is raised only by a successful decode in
  // FillRow, which SummaryText then checks.
  packet->FillCounter = 0;
  // The first packet takes over the blank row that rowCount already reports, so only a data change
  // is signalled; a row insert here would disagree with rowCount, which stays 1.
  if (rows_.empty()) {
    rows_.emplace_back(packet);
    emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
    return;
  }
  int row = ShownRowCount();
  beginInsertRows(QModelIndex(), row, row);
  rows_.emplace_back(packet);
  endInsertRows();
}

void ConnectionPacketModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void ConnectionPacketModel::FillRow(Row& row) const {
  // Marked filled before decoding, so a packet the decoders refuse is tried only once and keeps
  // the fallback texts from then on.
  if (row.filled) return;
  row.filled = true;
  CAPTURE_CONNECTION_PACKET* packet = row.packet;
  ZV_CONNECTION_RECORD record = ConnectionRecordOf(packet);
  ZV_PACKET_SUMMARY summary;
  std::memset(&summary, 0, sizeof summary);
  if (PsGetPacketSummary(packet, &summary) == PS_SUCCESS) {
    ++packet->FillCounter;
    row.protocol = Bounded(summary.Protocol);
    row.local = Bounded(summary.Source);
    row.remote = Bounded(summary.Destination);
    row.summary = Bounded(summary.Summary);
    return;
  }
  // Fallback when the decoders give no summary: the medium name and the dotted endpoints from the
  // connection record, with the summary "Unknown".
  row.protocol = MediumText(packet->Header.MediumType);
  row.local = EndText(record.LocalAddress, record.LocalPort);
  row.remote = EndText(record.RemoteAddress, record.RemotePort);
  row.summary = "Unknown";
}

QString ConnectionPacketModel::SummaryText(int row) const {
  if (row < 0 || row >= ShownRowCount()) return {};
  Row& shown = rows_[static_cast<size_t>(row)];
  FillRow(shown);
  // Empty unless a decode for this packet has succeeded, so the fallback "Unknown" is not returned
  // as a summary.
  return shown.packet->FillCounter != 0 ? shown.summary : QString();
}

QVariant ConnectionPacketModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= ShownRowCount()) return {};
  Row& row = rows_[static_cast<size_t>(index.row())];
  CAPTURE_CONNECTION_PACKET* packet = row.packet;
  // These four columns are read from the packet on every call and never trigger decoding.
  switch (index.column()) {
    // IDs are 1-based, so row 0 shows 1.
    case IdColumn: return index.row() + 1;
    case WayColumn: return WayText(ConnectionRecordOf(packet).Direction);
    case LengthColumn: return static_cast<uint>(ConnectionPayloadLength(packet));
    case TimerColumn: {
      char time[kPacketTimeTextSize];
      FormatPacketTime(packet->Header.TimeStamp, time);
      return QString::fromLatin1(time);
    }
    default: break;
  }
  FillRow(row);  // the row is being drawn
  switch (index.column()) {
    case ProtocolColumn: return row.protocol;
    case LocalColumn: return row.local;
    case RemoteColumn: return row.remote;
    case SummaryColumn: return row.summary;
    default: return {};
  }
}

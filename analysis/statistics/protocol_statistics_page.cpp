/*
 * Keeps a list row and a chart point for each entry of a shared protocol vector that has been
 * refreshed. Refresh visits only entries whose Changed flag is set. It creates a row the first
 * time an entry is visited and clears the flag afterwards. rows_ maps an entry index to its row,
 * and a row's record is that same index. Checking or unchecking a row clears the chart and re-adds
 * points through RefreshAll(true). Switching between packets and bytes rewrites the existing
 * points in place.
 */
#include "analysis/statistics/protocol_statistics_page.h"

#include <QBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>

#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/statistics_page_controls.h"
#include "engine/statistics/station_statistics.h"
#include "engine/statistics/statistics_columns.h"
#include "sdk/text_copy.h"
#include "widgets/charts/zv_chart.h"

namespace {

QString ProtocolName(const ZV_PROTOCOL_STATISTICS& entry) {
  const std::string_view name = BoundedText(entry.Protocol->ProtocolName);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

TProtocolStatisticsPage::TProtocolStatisticsPage(QWidget* parent, std::vector<ZV_PROTOCOL_STATISTICS>& protocols)
    : QWidget(parent), protocols_(protocols), rows_(protocols.size(), nullptr) {
  list_ = new TStatisticsList(this, "ProtListView", {std::begin(kProtocolCaptions), std::end(kProtocolCaptions)});
  chart_ = new TZVChart(this, ChartKind::Bar);
  chart_->setObjectName("ProtChart");
  QLayout* tools = LayOutPage(this, list_, chart_);
  QBoxLayout* unit = AddButtonGroup(tools);
  packetButton_ = AddRadioButton(unit, "ProtPacketBtn", "Statistics by Packets");
  AddRadioButton(unit, "ProtByteBtn", "Statistics by Bytes")->setChecked(true);
  AddChartKindButtons(tools, "Prot", chart_, {ChartKind::Pie, ChartKind::Bar, ChartKind::Donut});
  AddSaveChartButton(tools, "Prot", chart_);
  // The handler keeps the point indexes and only marks every listed entry changed, so each checked
  // point's value is rewritten in the new unit.
  connect(packetButton_, &QAbstractButton::toggled, this, [this] { RefreshAll(false); });
  connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (column == 0) CheckChanged(static_cast<TStatisticsListItem*>(row));
  });
}

void TProtocolStatisticsPage::Refresh() {
  // Signals are blocked during the cell writes below, so only user edits reach CheckChanged.
  const QSignalBlocker quiet(list_);
  // Resizing keeps the existing row pointers and gives each new entry a null one.
  rows_.resize(protocols_.size(), nullptr);  // counting appends the link types' entries
  for (size_t index = 0; index < protocols_.size(); ++index) {
    if (protocols_[index].Changed != 0) RefreshEntry(protocols_[index], index);
  }
}

void TProtocolStatisticsPage::RefreshEntry(ZV_PROTOCOL_STATISTICS& entry, size_t index) {
  TStatisticsListItem* row = rows_[index] != nullptr ? rows_[index] : AddRow(entry, index);
  row->SetCount(static_cast<int>(ProtocolColumn::Packets), entry.PacketCount);
  row->SetCount(static_cast<int>(ProtocolColumn::Bytes), entry.ByteCount);
  // An unchecked row still gets its counts, but its chart point is left alone.
  if (row->checkState(0) == Qt::Checked) {
    const auto value = static_cast<double>(packetButton_->isChecked() ? entry.PacketCount : entry.ByteCount);
    // An entry that already has a point is set even to 0. A new point is added only for a non-zero
    // value, and its index is kept in the entry.
    if (entry.PieSliceIndex != kNoPieSlice) {
      chart_->SetPointValue(entry.PieSliceIndex, value);
    } else if (value != 0) {
      entry.PieSliceIndex = chart_->AddPoint(ProtocolName(entry), value);
    }
  }
  // The flag is cleared whether or not the row is checked.
  entry.Changed = 0;
}

TStatisticsListItem* TProtocolStatisticsPage::AddRow(ZV_PROTOCOL_STATISTICS& entry, size_t index) {
  auto* row = new TStatisticsListItem(static_cast<int>(index));
  const QString name = ProtocolName(entry);
  row->SetCell(static_cast<int>(ProtocolColumn::Name), name, name);
  row->setCheckState(0, Qt::Checked);
  // InChart mirrors the new check state, so CheckChanged acts only on a later change.
  entry.InChart = 1;
  list_->addTopLevelItem(row);
  rows_[index] = row;
  return row;
}

void TProtocolStatisticsPage::CheckChanged(TStatisticsListItem* row) {
  // Record() is the entry index given to the row in AddRow.
  ZV_PROTOCOL_STATISTICS& entry = protocols_[row->Record()];
  const BYTE checked = row->checkState(0) == Qt::Checked ? 1 : 0;
  // itemChanged fires for any column-0 change, text included. Comparing against InChart lets only
  // real check changes through.
  if (checked == entry.InChart) return;
  entry.InChart = checked;
  RefreshAll(true);
}

void TProtocolStatisticsPage::RefreshAll(bool forgetSlices) {
  // Clearing the chart invalidates every point index. Resetting them makes each checked, non-zero
  // entry re-add its point, in entry order.
  if (forgetSlices) chart_->Clear();
  for (size_t index = 0; index < rows_.size(); ++index) {
    if (rows_[index] == nullptr) continue;
    protocols_[index].Changed = 1;
    if (forgetSlices) protocols_[index].PieSliceIndex = kNoPieSlice;
  }
  Refresh();
}

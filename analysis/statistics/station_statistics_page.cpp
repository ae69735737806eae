/*
 * Shows one list row per station and, in a chart, a slice for each checked row plus an optional
 * "Other" slice that sums the unchecked rows. The constructor builds the list, the chart and the
 * buttons. Refresh walks the station items and hands each changed one to RefreshItem, which adds
 * or rewrites its row and then adds or updates its slice. Each item carries three values this page
 * reads and writes: ListRow (an index into rows_), PieSlice (a chart point index) and Changed.
 * Switching the unit or the direction marks every item changed and refreshes, keeping the slices.
 * Toggling Alias, a check box flip, or releasing Other while its slice exists runs Rebuild, which
 * clears the chart and every slice index before refreshing.
 */
#include "analysis/statistics/station_statistics_page.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "analysis/statistics/station_page_traits.h"
#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/statistics_page_controls.h"
#include "engine/statistics/statistics_columns.h"
#include "widgets/charts/zv_chart.h"

template <typename StationAddress>
TStationStatisticsPage<StationAddress>::TStationStatisticsPage(QWidget* parent,
                                                               StationStatistics<StationAddress>& statistics)
    : QWidget(parent), statistics_(statistics) {
  using Traits = StationPageTraits<StationAddress>;
  const char* prefix = Traits::kPrefix;
  // The object name joins the prefix and "ListView", e.g. "MacListView".
  list_ = new TStatisticsList(this, ControlName(prefix, "ListView").toUtf8().constData(), Traits::Captions());
  chart_ = new TZVChart(this, ChartKind::Pie);
  chart_->setObjectName(ControlName(prefix, "Chart"));
  chart_->SetEmptyText("Tick rows of the list to show them in the chart.");
  // The buttons come after chart_ exists because the chart kind and save buttons connect to it.
  CreateButtons(LayOutPage(this, list_, chart_));
  // Only column 0 holds the check box, so changes in other columns are ignored; Refresh blocks the
  // list's signals, so its own writes never reach CheckChanged.
  connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (column == 0) CheckChanged(static_cast<TStatisticsListItem*>(row));
  });
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::CreateButtons(QLayout* tools) {
  const char* prefix = StationPageTraits<StationAddress>::kPrefix;
  auto name = [prefix](const char* suffix) { return ControlName(prefix, suffix); };
  QBoxLayout* unit = AddButtonGroup(tools);
  packetButton_ = AddRadioButton(unit, name("PacketBtn"), "Statistics by Packets");
  // Bytes start checked, so ValueOf uses byte counts until Packets is pressed.
  AddRadioButton(unit, name("ByteBtn"), "Statistics by Bytes")->setChecked(true);
  QBoxLayout* direction = AddButtonGroup(tools);
  sentButton_ = AddRadioButton(direction, name("SentBtn"), "Sent");
  receivedButton_ = AddRadioButton(direction, name("RecvBtn"), "Received");
  QRadioButton* both = AddRadioButton(direction, name("BothBtn"), "Both");
  both->setChecked(true);
  otherButton_ = AddToggleButton(tools, name("OtherBtn"), "Other");
  aliasButton_ = AddToggleButton(tools, name("AliasBtn"), "Alias");
  AddChartKindButtons(tools, prefix, chart_, {ChartKind::Pie, ChartKind::Bar, ChartKind::Donut});
  AddSaveChartButton(tools, prefix, chart_);

  // Packets and Bytes share one group, and toggled fires on Packets both when it turns on and when
  // it turns off, so one connection gives exactly one refresh per unit switch.
  connect(packetButton_, &QAbstractButton::toggled, this, [this] { MarkAllChangedAndRefresh(); });
  for (QAbstractButton* button : {sentButton_, receivedButton_, static_cast<QAbstractButton*>(both)}) {
    // A direction switch fires toggled on the button going up and on the one going down; the
    // `down` test keeps it to one refresh.
    connect(button, &QAbstractButton::toggled, this, [this](bool down) {
      if (down) MarkAllChangedAndRefresh();
    });
  }
  connect(otherButton_, &QAbstractButton::toggled, this, [this](bool down) {
    // Releasing Other while its slice is in the chart rebuilds the chart without that slice;
    // otherwise a refresh is enough, and RefreshOtherSlice adds the slice when the button is down.
    if (!down && otherSlice_ != kNoPieSlice) {
      Rebuild();
    } else {
      Refresh();
    }
  });
  // Slice labels depend on Alias, so every slice is rebuilt with a new SliceLabel.
  connect(aliasButton_, &QAbstractButton::toggled, this, [this] { Rebuild(); });
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::Refresh() {
  // Without the blocker, AddRow's setCheckState would emit itemChanged and could start a Rebuild
  // in the middle of this loop.
  const QSignalBlocker quiet(list_);
  const auto& items = statistics_.Items();
  for (size_t record = 0; record < items.size(); ++record) {
    // The record index goes into the row so that CheckChanged finds the right item even after
    // sorting has reordered the rows.
    if (items[record]->Changed != 0) RefreshItem(*items[record], static_cast<int>(record));
  }
  // Other is summed last, so it uses the counts just written.
  RefreshOtherSlice();
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::RefreshItem(Item& item, int record) {
  TStatisticsListItem* row = nullptr;
  if (item.ListRow == kNoListRow) {
    row = AddRow(item, record);
  } else {
    row = rows_[item.ListRow];
    WriteNumbers(*row, item);
  }
  // Unchecked rows get no slice here; the slice of a row that has just been unchecked is removed
  // by CheckChanged's Rebuild.
  if (row->checkState(0) == Qt::Checked) {
    const auto value = static_cast<double>(ValueOf(item));
    if (item.PieSlice == kNoPieSlice) {
      item.PieSlice = chart_->AddPoint(SliceLabel(item), value);
    } else {
      chart_->SetPointValue(item.PieSlice, value);
    }
  }
  // Clearing the flag makes later refreshes skip this item until it is marked changed again.
  item.Changed = 0;
}

template <typename StationAddress>
TStatisticsListItem* TStationStatisticsPage<StationAddress>::AddRow(Item& item, int record) {
  const STATION_ADDRESS_TEXT text = StationPageTraits<StationAddress>::WithAlias(item.Address);
  auto* row = new TStatisticsListItem(record);
  row->SetCell(static_cast<int>(StationColumn::Address), QString::fromStdString(text.Text),
               StationPageTraits<StationAddress>::SortKey(item.Address));
  // A station starts checked only if it has an alias, so named stations show in the chart at
  // first.
  row->setCheckState(0, text.Alias ? Qt::Checked : Qt::Unchecked);
  WriteNumbers(*row, item);
  list_->addTopLevelItem(row);
  // ListRow is set before push_back, so it equals the new row's index in rows_.
  item.ListRow = static_cast<int>(rows_.size());
  rows_.push_back(row);
  return row;
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::WriteNumbers(TStatisticsListItem& row, const Item& item) {
  row.SetCount(static_cast<int>(StationColumn::PacketsSent), item.PacketsSent);
  row.SetCount(static_cast<int>(StationColumn::PacketsReceived), item.PacketsReceived);
  row.SetCount(static_cast<int>(StationColumn::BytesSent), item.BytesSent);
  row.SetCount(static_cast<int>(StationColumn::BytesReceived), item.BytesReceived);
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::RefreshOtherSlice() {
  if (!otherButton_->isChecked()) return;
  uint64_t otherSum = 0;
  for (const auto& item : statistics_.Items()) {
    // Only listed, unchecked stations count; stations that have no row yet are left out.
    if (item->ListRow != kNoListRow && rows_[item->ListRow]->checkState(0) != Qt::Checked) otherSum += ValueOf(*item);
  }
  // No slice is added for a zero sum.
  if (otherSum == 0) return;
  if (otherSlice_ == kNoPieSlice) {
    otherSlice_ = chart_->AddPoint(kOtherSliceLabel, static_cast<double>(otherSum));
  } else {
    chart_->SetPointValue(otherSlice_, static_cast<double>(otherSum));
  }
}

template <typename StationAddress>
uint64_t TStationStatisticsPage<StationAddress>::ValueOf(const Item& item) const {
  // Example: with Bytes and Both, BytesSent 100 and BytesReceived 40 give 140; with Packets and
  // Sent, the result is PacketsSent alone.
  const bool packets = packetButton_->isChecked();
  const uint64_t sent = packets ? item.PacketsSent : item.BytesSent;
  const uint64_t received = packets ? item.PacketsReceived : item.BytesReceived;
  if (sentButton_->isChecked()) return sent;
  if (receivedButton_->isChecked()) return received;
  return sent + received;
}

template <typename StationAddress>
QString TStationStatisticsPage<StationAddress>::SliceLabel(const Item& item) const {
  using Traits = StationPageTraits<StationAddress>;
  // With Alias up the label is the plain address; with it down the label is the alias, or the
  // address text when there is no alias.
  if (!aliasButton_->isChecked()) return QString::fromStdString(Traits::Plain(item.Address));
  const STATION_ADDRESS_TEXT text = Traits::WithAlias(item.Address);
  return QString::fromStdString(text.Alias ? *text.Alias : text.Text);
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::CheckChanged(TStatisticsListItem* row) {
  const Item& item = *statistics_.Items()[row->Record()];
  const bool checked = row->checkState(0) == Qt::Checked;
  // A rebuild happens only when the check state and the slice disagree, e.g. the row is checked
  // but has no slice yet; a matching pair returns at once.
  if (checked == (item.PieSlice != kNoPieSlice)) return;
  Rebuild();
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::Rebuild() {
  // The chart is cleared and every slice index reset before Refresh, so the slices that
  // RefreshItem adds get indices that match the new chart.
  chart_->Clear();
  otherSlice_ = kNoPieSlice;
  for (const auto& item : statistics_.Items()) {
    item->Changed = 1;
    item->PieSlice = kNoPieSlice;
  }
  Refresh();
}

template <typename StationAddress>
void TStationStatisticsPage<StationAddress>::MarkAllChangedAndRefresh() {
  // Slices are kept, so RefreshItem updates their values in place with SetPointValue.
  for (const auto& item : statistics_.Items()) item->Changed = 1;
  Refresh();
}

// Explicit instantiations make the template bodies in this file available for the two station
// types.
template class TStationStatisticsPage<HardwareAddress>;
template class TStationStatisticsPage<Ipv4Address>;

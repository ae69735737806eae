/*
 * Shows one list row and one chart point per size class of the shared statistics. Direction radio
 * buttons choose which count is shown, each row has a check box, and an Other toggle adds a point
 * summing the unchecked classes. Each class's point index is kept in the statistics'
 * SizeClasses[].PieSlice. Refresh rewrites only the classes flagged in SizeClassTouched and then
 * clears those flags. A change of direction marks every class touched. A check change, or turning
 * Other off, rebuilds the chart from empty.
 */
#include "analysis/statistics/size_distribution_page.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/statistics_page_controls.h"
#include "engine/statistics/statistics_columns.h"
#include "widgets/charts/zv_chart.h"

TSizeDistributionPage::TSizeDistributionPage(QWidget* parent, TRAFFIC_STATISTICS& statistics)
    : QWidget(parent), statistics_(statistics) {
  list_ = new TStatisticsList(this, "SizeListView", {std::begin(kSizeCaptions), std::end(kSizeCaptions)});
  chart_ = new TZVChart(this, ChartKind::Pie);
  chart_->setObjectName("SizeChart");
  CreateButtons(LayOutPage(this, list_, chart_));
  // Every class starts checked with a point of value 0, so a class has a point exactly when it is
  // checked.
  for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass) {
    auto* row = new TStatisticsListItem(sizeClass);
    row->SetCell(0, kSizeClassLabels[sizeClass], sizeClass);
    row->setCheckState(0, Qt::Checked);
    rows_[sizeClass] = row;
    // WriteRow reads rows_, so the row must be stored there first.
    WriteRow(sizeClass);
    list_->addTopLevelItem(row);
    statistics_.SizeClasses[sizeClass].PieSlice = chart_->AddPoint(kSizeClassLabels[sizeClass], 0);
  }
  connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
    if (column == 0) CheckChanged(static_cast<TStatisticsListItem*>(row));
  });
}

void TSizeDistributionPage::CreateButtons(QLayout* tools) {
  QBoxLayout* direction = AddButtonGroup(tools);
  inboundButton_ = AddRadioButton(direction, "SizeInBtn", "Inbound");
  outboundButton_ = AddRadioButton(direction, "SizeOutBtn", "Outbound");
  passButton_ = AddRadioButton(direction, "SizePassBtn", "Pass-through");
  QRadioButton* all = AddRadioButton(direction, "SizeAllBtn", "All");
  all->setChecked(true);
  otherButton_ = AddToggleButton(tools, "SizeOtherBtn", "Other");
  AddChartKindButtons(tools, "Size", chart_, {ChartKind::Pie, ChartKind::Bar, ChartKind::Donut, ChartKind::Pyramid});
  // toggled fires for the button going up as well as the one going down. Acting only on `down`
  // refreshes once per switch.
  for (QAbstractButton* button : {inboundButton_, outboundButton_, passButton_, static_cast<QAbstractButton*>(all)}) {
    connect(button, &QAbstractButton::toggled, this, [this](bool down) {
      if (!down) return;
      TouchAll();
      Refresh();
    });
  }
  connect(otherButton_, &QAbstractButton::toggled, this, [this](bool down) {
    // The only removal used here is Clear, so dropping the Other point means a full rebuild.
    // Turning Other on, or off with no point yet, just refreshes.
    if (!down && otherSlice_ != kNoPieSlice) {
      Rebuild();
    } else {
      Refresh();
    }
  });
}

void TSizeDistributionPage::Refresh() {
  // Blocks itemChanged from the count writes, so they do not reach CheckChanged.
  const QSignalBlocker quiet(list_);
  uint64_t otherSum = 0;
  for (int sizeClass = 0; sizeClass < kSizeClassCount; ++sizeClass) {
    if (statistics_.SizeClassTouched[sizeClass]) {
      WriteRow(sizeClass);
      if (IsChecked(sizeClass)) SetSlice(sizeClass, ValueOf(sizeClass));
      statistics_.SizeClassTouched[sizeClass] = false;
    }
    // The Other sum covers every unchecked class, touched or not. For example, unchecked classes
    // holding 4 and 6 give an Other point of 10.
    if (!IsChecked(sizeClass)) otherSum += ValueOf(sizeClass);
  }
  if (!otherButton_->isChecked()) return;
  // The Other point is added after the class points, so after a Rebuild it comes last.
  if (otherSlice_ == kNoPieSlice) {
    otherSlice_ = chart_->AddPoint(kOtherSliceLabel, static_cast<double>(otherSum));
  } else {
    chart_->SetPointValue(otherSlice_, static_cast<double>(otherSum));
  }
}

void TSizeDistributionPage::WriteRow(int sizeClass) {
  const DWORD* packets = statistics_.SizeClasses[sizeClass].Packets;
  TStatisticsListItem& row = *rows_[sizeClass];
  row.SetCount(1, packets[kInbound]);
  row.SetCount(2, packets[kOutbound]);
  row.SetCount(3, packets[kPassThrough]);
  // The three counts are summed in 64 bits. For example, 3 × 4,000,000,000 would not fit in a
  // DWORD.
  row.SetCount(4, uint64_t{packets[kInbound]} + packets[kOutbound] + packets[kPassThrough]);
}

void TSizeDistributionPage::SetSlice(int sizeClass, uint64_t value) {
  int& slice = statistics_.SizeClasses[sizeClass].PieSlice;
  if (slice == kNoPieSlice) {
    slice = chart_->AddPoint(kSizeClassLabels[sizeClass], static_cast<double>(value));
  } else {
    chart_->SetPointValue(slice, static_cast<double>(value));
  }
}

uint64_t TSizeDistributionPage::ValueOf(int sizeClass) const {
  const DWORD* packets = statistics_.SizeClasses[sizeClass].Packets;
  // When none of the three direction buttons is checked (All), the total of the three counts is
  // used.
  if (inboundButton_->isChecked()) return packets[kInbound];
  if (outboundButton_->isChecked()) return packets[kOutbound];
  if (passButton_->isChecked()) return packets[kPassThrough];
  return uint64_t{packets[kInbound]} + packets[kOutbound] + packets[kPassThrough];
}

bool TSizeDistributionPage::IsChecked(int sizeClass) const { return rows_[sizeClass]->checkState(0) == Qt::Checked; }

void TSizeDistributionPage::CheckChanged(TStatisticsListItem* row) {
  const int sizeClass = row->Record();
  // A class needs a rebuild only when its check state and whether it has a point disagree. For
  // example, unchecking a class that has a point does, while a text edit on its row does not.
  if (IsChecked(sizeClass) == (statistics_.SizeClasses[sizeClass].PieSlice != kNoPieSlice)) return;
  Rebuild();
}

void TSizeDistributionPage::TouchAll() {
  // Marking every class touched makes the next Refresh rewrite every row and every checked point.
  for (bool& touched : statistics_.SizeClassTouched) touched = true;
}

void TSizeDistributionPage::Rebuild() {
  chart_->Clear();
  // Clear invalidates all point indexes, so every index is reset before Refresh re-adds the
  // checked classes in class order, then Other.
  otherSlice_ = kNoPieSlice;
  for (SIZE_CLASS_COUNTERS& counters : statistics_.SizeClasses) counters.PieSlice = kNoPieSlice;
  TouchAll();
  Refresh();
}

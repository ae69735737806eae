/*
 * Builds the General page: a two-row list (packets, bytes), a chart with one point per direction,
 * radio buttons that choose packets or bytes for the chart, and two rate graphs in group boxes.
 * The page reads the shared TRAFFIC_STATISTICS it holds by reference. The constructor fills the
 * list once. After that, each UpdateRates call takes one update from ::UpdateRates on the
 * statistics' Rates, retitles and replots both graphs, then rewrites the list counts and the chart
 * values. Toggling the packets button redraws only the chart.
 */
#include "analysis/statistics/general_statistics_page.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "analysis/statistics/statistics_list.h"
#include "analysis/statistics/statistics_page_controls.h"
#include "engine/statistics/statistics_columns.h"
#include "widgets/charts/rate_graph.h"
#include "widgets/charts/zv_chart.h"

namespace {

// Each value is a list row's record and also its index into kRowCaptions, so the order must match
// that array.
enum GeneralRow { kPacketsRow = 0, kBytesRow = 1 };
constexpr const char* kRowCaptions[] = {"Packets", "Bytes"};
constexpr int kRateGraphHeight = 100;

}  // namespace

TGeneralStatisticsPage::TGeneralStatisticsPage(QWidget* parent, TRAFFIC_STATISTICS& statistics)
    : QWidget(parent), statistics_(statistics) {
  list_ = new TStatisticsList(this, "GenListView", {std::begin(kGeneralCaptions), std::end(kGeneralCaptions)});
  // Each row's record is its GeneralRow value; WriteList uses it to tell the rows apart after a
  // sort.
  for (int row = kPacketsRow; row <= kBytesRow; ++row) {
    auto* item = new TStatisticsListItem(row);
    item->SetCell(0, kRowCaptions[row], row);
    list_->addTopLevelItem(item);
  }
  WriteList();
  chart_ = new TZVChart(this, ChartKind::Pie);
  chart_->setObjectName("GenChart");
  // Point i gets label i, and SetSlices sets point i from direction i.
  for (const char* label : kGeneralSliceLabels) chart_->AddPoint(label, 0);

  QLayout* tools = LayOutPage(this, list_, chart_);
  QBoxLayout* unit = AddButtonGroup(tools);
  packetButton_ = AddRadioButton(unit, "GenPacketBtn", "Statistics by Packets");
  // Only the packets button is connected. Its toggled signal fires whether it becomes checked or
  // unchecked, so one handler covers both switches.
  AddRadioButton(unit, "GenByteBtn", "Statistics by Bytes")->setChecked(true);
  AddChartKindButtons(tools, "Gen", chart_,
                      {ChartKind::Pie, ChartKind::Bar, ChartKind::Donut, ChartKind::HorizontalBar});
  connect(packetButton_, &QAbstractButton::toggled, this, [this] { SetSlices(); });

  packetRateBox_ = CreateRateBox("PacketRateBox", "PacketRateGraph",
                                 QString::fromStdString(PacketRateCaption(statistics_.Rates.PacketFullScale)),
                                 &packetGraph_);
  byteRateBox_ = CreateRateBox("ByteRateBox", "ByteRateGraph",
                               QString::fromStdString(ByteRateCaption(statistics_.Rates.ByteFullScale)), &byteGraph_);
  auto* graphs = new QHBoxLayout;
  graphs->addWidget(packetRateBox_);
  graphs->addWidget(byteRateBox_);
  static_cast<QBoxLayout*>(layout())->addLayout(graphs);
}

QGroupBox* TGeneralStatisticsPage::CreateRateBox(const char* name, const char* graphName, const QString& caption,
                                               TRateGraph** graph) {
  auto* box = new QGroupBox(caption, this);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  *graph = new TRateGraph(box);
  (*graph)->setObjectName(graphName);
  (*graph)->setMinimumHeight(kRateGraphHeight);
  layout->addWidget(*graph);
  return box;
}

void TGeneralStatisticsPage::UpdateRates() {
  // The captions are optional and are set only when the update carries one. The tooltips and plots
  // are always rewritten.
  const RATE_UPDATE update = ::UpdateRates(statistics_.Rates);
  if (update.PacketCaption) packetRateBox_->setTitle(QString::fromStdString(*update.PacketCaption));
  if (update.ByteCaption) byteRateBox_->setTitle(QString::fromStdString(*update.ByteCaption));
  packetRateBox_->setToolTip(QString::fromStdString(update.PacketHint));
  byteRateBox_->setToolTip(QString::fromStdString(update.ByteHint));
  packetGraph_->Plot(update.Packets, update.PacketFullScale);
  byteGraph_->Plot(update.Bytes, update.ByteFullScale);
  WriteList();
  SetSlices();
}

void TGeneralStatisticsPage::WriteList() {
  const DIRECTION_COUNTERS* directions = statistics_.Directions;
  TStatisticsListItem* packets = list_->Row(kPacketsRow);
  TStatisticsListItem* bytes = list_->Row(kBytesRow);
  // Rows may have been sorted: find them by their record.
  if (packets->Record() != kPacketsRow) std::swap(packets, bytes);
  // List columns 1 to 3 are inbound, outbound and pass-through in that order, column 0 is the
  // caption and column 4 the total.
  const TrafficDirection columns[] = {kInbound, kOutbound, kPassThrough};
  uint64_t totalPackets = 0;
  uint64_t totalBytes = 0;
  for (int column = 1; column <= 3; ++column) {
    const DIRECTION_COUNTERS& counters = directions[columns[column - 1]];
    packets->SetCount(column, counters.Packets);
    bytes->SetCount(column, counters.Bytes);
    totalPackets += counters.Packets;
    totalBytes += counters.Bytes;
  }
  // Example: inbound 5, outbound 3 and pass-through 2 packets give 10 in column 4. The totals are
  // summed in 64 bits.
  packets->SetCount(4, totalPackets);
  bytes->SetCount(4, totalBytes);
}

void TGeneralStatisticsPage::SetSlices() {
  // The button is read at call time, so the toggle handler and UpdateRates both draw whichever
  // unit is chosen now.
  const bool packets = packetButton_->isChecked();
  for (int direction = 0; direction < kTrafficDirectionCount; ++direction) {
    const DIRECTION_COUNTERS& counters = statistics_.Directions[direction];
    chart_->SetPointValue(direction, static_cast<double>(packets ? counters.Packets : counters.Bytes));
  }
}

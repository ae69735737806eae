#include "widgets/charts/bar_series_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QValueAxis>
#include <algorithm>

#include "widgets/charts/column_legend.h"

namespace {

QAbstractBarSeries* MakeSeries(bool horizontal) {
  if (horizontal) return new QHorizontalBarSeries;
  return new QBarSeries;
}

}  // namespace

BarSeriesView::BarSeriesView(QChart* chart, const ChartPoints& points, bool horizontal)
    : chart_(chart), series_(MakeSeries(horizontal)), categoryAxis_(new QBarCategoryAxis),
      valueAxis_(new QValueAxis) {
  for (const ChartPoint& point : points) Append(point);
  categoryAxis_->setLabelsVisible(false);
  categoryAxis_->setGridLineVisible(false);
  valueAxis_->setLabelFormat("%.10g");
  valueAxis_->setTruncateLabels(false);  // Qt cut "1000" to "1..." beside the column legend
  chart_->addAxis(categoryAxis_, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart_->addAxis(valueAxis_, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  Attach();
  legend_ = std::make_unique<ColumnLegend>(chart_);
  SetMarks(points, ChartTotal(points));
}

void BarSeriesView::Attach() {
  chart_->addSeries(series_);
  series_->attachAxis(categoryAxis_);
  series_->attachAxis(valueAxis_);
}

BarSeriesView::~BarSeriesView() {
  legend_.reset();
  chart_->removeSeries(series_);
  chart_->removeAxis(categoryAxis_);
  chart_->removeAxis(valueAxis_);
  delete series_;
  delete categoryAxis_;
  delete valueAxis_;
}

void BarSeriesView::Append(const ChartPoint& point) {
  auto* set = new QBarSet(ShownChartText(point.label));
  set->append(point.value);
  set->setColor(point.color);
  set->setBorderColor(point.color.darker());
  // Qt Charts does not lay out a set added to a series on show: it would draw the bars
  // over each other. The series is taken off the chart for the change.
  const bool shown = series_->chart() != nullptr;
  if (shown) chart_->removeSeries(series_);
  series_->append(set);
  sets_.push_back(set);
  if (shown) Attach();
}

void BarSeriesView::SetValue(int index, double value) { sets_[static_cast<size_t>(index)]->replace(0, value); }

void BarSeriesView::SetMarks(const ChartPoints& points, double total) {
  double largest = 0;
  std::vector<ColumnLegend::Entry> entries;
  for (size_t i = 0; i < sets_.size(); ++i) {
    const QString mark = ChartMark(points[i], total);
    const QString shown = ShownChartText(mark);
    if (sets_[i]->label() != shown) sets_[i]->setLabel(shown);
    entries.push_back({points[i].color, mark});
    largest = std::max(largest, points[i].value);
  }
  legend_->SetEntries(std::move(entries));
  // The axis moves only when the bars outgrow it or fall below half of it: every range
  // change lays out all bars again.
  double top = largest > 0 ? largest * 1.1 : 1;
  if (valueAxis_->max() < top || valueAxis_->max() > 2 * top) {
    valueAxis_->setRange(0, top);
    valueAxis_->applyNiceNumbers();
    chart_->layout()->invalidate();  // room for the new labels' width
  }
}

/*
 * Shows the points as one QPieSeries with a slice per point and hides the chart's legend. The
 * slices are also kept in slices_ in point order, so SetValue and SetMarks reach a point's slice
 * by its index. The destructor takes the series off the chart and deletes it.
 */
#include "widgets/charts/pie_series_view.h"

#include <QChart>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>

PieSeriesView::PieSeriesView(QChart* chart, const ChartPoints& points, double holeSize)
    : chart_(chart), series_(new QPieSeries) {
  series_->setHoleSize(holeSize);
  series_->setPieSize(0.6);
  for (const ChartPoint& point : points) Append(point);
  chart_->addSeries(series_);
  chart_->legend()->hide();
  SetMarks(points, ChartTotal(points));
}

PieSeriesView::~PieSeriesView() {
  chart_->removeSeries(series_);
  // removeSeries gives ownership of the series back to the caller, so it must be deleted here.
  delete series_;
}

void PieSeriesView::Append(const ChartPoint& point) {
  auto* slice = new QPieSlice(point.label, point.value);
  slice->setBrush(point.color);
  slice->setLabelVisible(point.value > 0);  // labels of empty slices would lie on each other
  series_->append(slice);
  slices_.push_back(slice);
}

void PieSeriesView::SetValue(int index, double value) {
  // The index is not checked; it must name an appended slice.
  QPieSlice* slice = slices_[static_cast<size_t>(index)];
  slice->setValue(value);
  slice->setLabelVisible(value > 0);
}

void PieSeriesView::SetMarks(const ChartPoints& points, double total) {
  for (size_t i = 0; i < slices_.size(); ++i) {
    QString mark = ShownChartText(ChartMark(points[i], total));
    // Only changed labels are set again.
    if (slices_[i]->label() != mark) slices_[i]->setLabel(mark);
  }
}

// Bar and horizontal bar: one bar per point in the point's colour, side by side, with
// the marks in the legend (column_legend.h). The value axis follows the largest value.
#pragma once

#include <memory>
#include <vector>

#include "widgets/charts/chart_series_view.h"

class ColumnLegend;
class QAbstractBarSeries;
class QBarCategoryAxis;
class QBarSet;
class QValueAxis;

class BarSeriesView : public ChartSeriesView {
 public:
  BarSeriesView(QChart* chart, const ChartPoints& points, bool horizontal);
  ~BarSeriesView() override;
  BarSeriesView(const BarSeriesView&) = delete;
  BarSeriesView& operator=(const BarSeriesView&) = delete;

  void Append(const ChartPoint& point) override;
  void SetValue(int index, double value) override;
  void SetMarks(const ChartPoints& points, double total) override;

 private:
  void Attach();  // the series on the chart, on both axes

  QChart* chart_;
  QAbstractBarSeries* series_;
  QBarCategoryAxis* categoryAxis_;
  QValueAxis* valueAxis_;
  std::vector<QBarSet*> sets_;
  std::unique_ptr<ColumnLegend> legend_;
};

// Pie and donut: one slice per point in the point's colour, labelled with its mark.
#pragma once

#include <vector>

#include "widgets/charts/chart_series_view.h"

class QPieSeries;
class QPieSlice;

class PieSeriesView : public ChartSeriesView {
 public:
  // holeSize: 0 for a pie, the hole's share of the diameter for a donut.
  PieSeriesView(QChart* chart, const ChartPoints& points, double holeSize);
  ~PieSeriesView() override;
  PieSeriesView(const PieSeriesView&) = delete;
  PieSeriesView& operator=(const PieSeriesView&) = delete;

  void Append(const ChartPoint& point) override;
  void SetValue(int index, double value) override;
  void SetMarks(const ChartPoints& points, double total) override;

 private:
  QChart* chart_;
  QPieSeries* series_;
  std::vector<QPieSlice*> slices_;
};

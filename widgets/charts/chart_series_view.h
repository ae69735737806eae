// One way of showing a chart's points: made when a kind is chosen, then told of every
// added point and changed value so that it updates its items in place instead of being
// rebuilt.
#pragma once

#include <memory>

#include "widgets/charts/chart_point.h"

class QChart;
class TPyramidView;

class ChartSeriesView {
 public:
  virtual ~ChartSeriesView() = default;
  virtual void Append(const ChartPoint& point) = 0;
  virtual void SetValue(int index, double value) = 0;
  // Rewrites the marks of all points (their shares change with every value).
  virtual void SetMarks(const ChartPoints& points, double total) = 0;
};

// The view of a kind showing the points there are now: pie, donut and the bars in the
// chart, the pyramid in the pyramid view.
std::unique_ptr<ChartSeriesView> MakeSeriesView(ChartKind kind, const ChartPoints& points, QChart* chart,
                                                TPyramidView* pyramid);

/*
 * Builds the view for a chosen chart kind. Pie and donut share PieSeriesView and differ only in
 * the hole value passed to it. Both bar kinds share BarSeriesView and differ only in orientation.
 * The pyramid gets a local adapter that keeps no points of its own and repaints the pyramid view
 * on every call. The caller owns the returned view.
 */
#include "widgets/charts/chart_series_view.h"

#include "widgets/charts/bar_series_view.h"
#include "widgets/charts/pie_series_view.h"
#include "widgets/charts/pyramid_view.h"

namespace {

// The hole value given to the donut; the pie passes 0.0 instead.
constexpr double kDonutHole = 0.5;

// The pyramid paints the chart's own points; a change only asks it to paint again.
class PyramidSeriesView : public ChartSeriesView {
 public:
  // Painting once on creation shows the points that exist at the moment the pyramid kind is
  // chosen.
  explicit PyramidSeriesView(TPyramidView* pyramid) : pyramid_(pyramid) { pyramid_->update(); }
  void Append(const ChartPoint&) override { pyramid_->update(); }
  void SetValue(int, double) override { pyramid_->update(); }
  void SetMarks(const ChartPoints&, double) override { pyramid_->update(); }

 private:
  TPyramidView* pyramid_;
};

}  // namespace

std::unique_ptr<ChartSeriesView> MakeSeriesView(ChartKind kind, const ChartPoints& points, QChart* chart,
                                                TPyramidView* pyramid) {
  switch (kind) {
    case ChartKind::Pie: return std::make_unique<PieSeriesView>(chart, points, 0.0);
    case ChartKind::Donut: return std::make_unique<PieSeriesView>(chart, points, kDonutHole);
    case ChartKind::Bar: return std::make_unique<BarSeriesView>(chart, points, false);
    case ChartKind::HorizontalBar: return std::make_unique<BarSeriesView>(chart, points, true);
    case ChartKind::Pyramid: return std::make_unique<PyramidSeriesView>(pyramid);
  }
  // Reached only for a kind outside the enum; the caller then gets no view.
  return nullptr;
}

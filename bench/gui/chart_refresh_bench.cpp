// One refresh of a statistics chart: every point gets a new value, then the marks are
// written (what a page does once per 200 ms intake tick), for charts of many points.
// Painting is measured apart, as a picture of the chart at 700 x 300, and so is a switch
// of kind, which builds a series anew.
//
//   chart_refresh_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>

#include "widgets/charts/zv_chart.h"

namespace {

void FillChart(TZVChart& chart, int points) {
  for (int i = 0; i < points; ++i) chart.AddPoint(QString("00:1B:21:00:%1").arg(i, 4, 16, QChar('0')), i + 1);
  QCoreApplication::processEvents();
}

void RefreshAllValues(benchmark::State& state, ChartKind kind) {
  TZVChart chart(nullptr, kind);
  int points = static_cast<int>(state.range(0));
  FillChart(chart, points);
  double step = 0;
  for (auto _ : state) {
    step += 1;
    for (int i = 0; i < points; ++i) chart.SetPointValue(i, i + step);
    QCoreApplication::processEvents();  // the marks are written here, once
  }
  state.SetItemsProcessed(state.iterations() * points);
}

void Picture(benchmark::State& state, ChartKind kind) {
  TZVChart chart(nullptr, kind);
  FillChart(chart, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(chart.RenderPicture(QSize(700, 300)));
}

// Switching the kind builds the new series from all points: the cost a rebuild per
// refresh would have.
void SwitchToBars(benchmark::State& state) {
  TZVChart chart(nullptr, ChartKind::Pie);
  FillChart(chart, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    chart.SetKind(ChartKind::Bar);
    QCoreApplication::processEvents();
    state.PauseTiming();
    chart.SetKind(ChartKind::Pyramid);
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(RefreshAllValues, pie, ChartKind::Pie)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefreshAllValues, bar, ChartKind::Bar)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Picture, pie, ChartKind::Pie)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Picture, bar, ChartKind::Bar)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchToBars)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

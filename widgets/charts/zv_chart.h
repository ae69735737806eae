// TZVChart: the chart control of the statistics pages. One set of points (label, value)
// shown by exactly one series of a selectable kind; switching the kind keeps the points.
// Values change in place: the pages set them once per refresh, and the marks (label and
// share of the total) are rewritten once after a burst of changes, not per change.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

#include "widgets/charts/chart_point.h"

class ChartSeriesView;
class QChart;
class QChartView;
class QStackedLayout;
class TPyramidView;

class TZVChart : public QWidget {
  Q_OBJECT

 public:
  explicit TZVChart(QWidget* parent = nullptr, ChartKind kind = ChartKind::Pie);
  ~TZVChart() override;

  // Adds a point at the end; returns its index.
  int AddPoint(const QString& label, double value);
  // Ignores an index that holds no point.
  void SetPointValue(int index, double value);
  // Removes every point.
  void Clear();

  // What the chart says while it has no point (e.g. how to get points into it).
  void SetEmptyText(const QString& text);
  QString ShownEmptyText() const;

  void SetKind(ChartKind kind);
  ChartKind Kind() const { return kind_; }

  int PointCount() const { return static_cast<int>(points_.size()); }
  // Value, label, colour and mark ("label 12.5 %") of a point; index must hold a point.
  double PointValue(int index) const;
  QString PointLabel(int index) const;
  QColor PointColor(int index) const;
  QString PointMark(int index) const;

  void SetBackgroundColor(const QColor& color);
  QColor BackgroundColor() const { return background_; }

  // The chart as shown, drawn into a picture of that size.
  QImage RenderPicture(const QSize& size);

  // The Qt chart behind the pie and bar kinds (the pyramid is drawn by this control).
  QChart* Chart() const { return chart_; }

 private:
  void ScheduleMarks();
  void ShowEmptyText();
  void WriteMarks();
  QImage RenderChartPicture(const QSize& size);

  ChartPoints points_;
  ChartKind kind_;
  QColor background_;
  QChart* chart_;
  QChartView* chartView_;
  TPyramidView* pyramid_;
  QStackedLayout* pages_;
  std::unique_ptr<ChartSeriesView> series_;
  bool marksPending_ = false;
  QString emptyText_;
};

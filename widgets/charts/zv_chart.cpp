/*
 * A chart control that keeps its points in points_ and shows them through one ChartSeriesView,
 * built by MakeSeriesView for the current kind. A QStackedLayout switches between the Qt chart
 * view and the pyramid widget, which reads points_ by reference. Value changes go to points_ and
 * to the series at once. Rewriting the marks is queued through ScheduleMarks, so a burst of
 * changes leads to one SetMarks call. RenderPicture first writes any pending marks, then paints
 * the pyramid directly or draws the Qt chart resized to the picture's size.
 */
#include "widgets/charts/zv_chart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QPainter>
#include <QStackedLayout>

#include "widgets/charts/chart_series_view.h"
#include "widgets/charts/pyramid_view.h"

TZVChart::TZVChart(QWidget* parent, ChartKind kind)
    : QWidget(parent), kind_(kind), background_(palette().color(QPalette::Window)), chart_(new QChart),
      chartView_(new QChartView(chart_)), pyramid_(new TPyramidView(points_)), pages_(new QStackedLayout(this)) {
  chart_->setBackgroundRoundness(0);
  chart_->layout()->setContentsMargins(0, 0, 0, 0);
  chartView_->setObjectName("ChartView");
  chartView_->setRenderHint(QPainter::Antialiasing);
  pyramid_->setObjectName("PyramidView");
  pages_->addWidget(chartView_);
  pages_->addWidget(pyramid_);
  SetBackgroundColor(background_);
  // series_ is still empty here, so SetKind does not return early and builds the first series.
  SetKind(kind);
}

TZVChart::~TZVChart() = default;

int TZVChart::AddPoint(const QString& label, double value) {
  int index = PointCount();
  points_.push_back({label, value, ChartPointColor(index)});
  series_->Append(points_.back());
  ScheduleMarks();
  ShowEmptyText();
  return index;
}

void TZVChart::SetPointValue(int index, double value) {
  if (index < 0 || index >= PointCount()) return;
  ChartPoint& point = points_[static_cast<size_t>(index)];
  // An unchanged value schedules no rewrite of the marks.
  if (point.value == value) return;
  point.value = value;
  series_->SetValue(index, value);
  ScheduleMarks();
}

void TZVChart::Clear() {
  // The old view is destroyed first, and the new one is built from the now empty points.
  series_.reset();
  points_.clear();
  series_ = MakeSeriesView(kind_, points_, chart_, pyramid_);
  ShowEmptyText();
}

void TZVChart::SetEmptyText(const QString& text) {
  emptyText_ = text;
  ShowEmptyText();
}

// The empty text is shown as the chart's title, so the title is what is shown.
QString TZVChart::ShownEmptyText() const { return chart_->title(); }

void TZVChart::ShowEmptyText() { chart_->setTitle(points_.empty() ? ShownChartText(emptyText_) : QString()); }

void TZVChart::SetKind(ChartKind kind) {
  // Does nothing for the current kind once a series exists.
  if (series_ && kind == kind_) return;
  // The old view goes before the new one is made, so only one series is ever on the chart.
  series_.reset();
  kind_ = kind;
  series_ = MakeSeriesView(kind_, points_, chart_, pyramid_);
  pages_->setCurrentWidget(kind_ == ChartKind::Pyramid ? static_cast<QWidget*>(pyramid_) : chartView_);
}

double TZVChart::PointValue(int index) const { return points_.at(static_cast<size_t>(index)).value; }
QString TZVChart::PointLabel(int index) const { return points_.at(static_cast<size_t>(index)).label; }
QColor TZVChart::PointColor(int index) const { return points_.at(static_cast<size_t>(index)).color; }

QString TZVChart::PointMark(int index) const {
  // Computed from the current values, even while a rewrite of the marks is pending.
  return ChartMark(points_.at(static_cast<size_t>(index)), ChartTotal(points_));
}

void TZVChart::SetBackgroundColor(const QColor& color) {
  background_ = color;
  chart_->setBackgroundBrush(color);
  chartView_->setBackgroundBrush(color);
  pyramid_->SetBackgroundColor(color);
}

void TZVChart::ScheduleMarks() {
  // Only one queued call is ever outstanding: ten value changes in a row lead to a single
  // WriteMarks.
  if (marksPending_) return;
  marksPending_ = true;
  QMetaObject::invokeMethod(this, &TZVChart::WriteMarks, Qt::QueuedConnection);
}

void TZVChart::WriteMarks() {
  // RenderPicture may already have written the marks; the queued call then does nothing.
  if (!marksPending_) return;
  marksPending_ = false;
  series_->SetMarks(points_, ChartTotal(points_));
}

QImage TZVChart::RenderPicture(const QSize& size) {
  // Writes pending marks so the picture shows the current shares.
  WriteMarks();
  if (kind_ != ChartKind::Pyramid) return RenderChartPicture(size);
  // PaintPyramid fills the whole area with the background itself.
  QImage picture(size, QImage::Format_RGB32);
  QPainter painter(&picture);
  PaintPyramid(painter, picture.rect(), points_, background_);
  return picture;
}

// The chart is laid out at the picture's size for the drawing and put back at once; no
// event is handled in between, so the window never shows the other size.
QImage TZVChart::RenderChartPicture(const QSize& size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(background_);
  QSizeF shown = chart_->size();
  chart_->resize(size);
  // Applies the layout at the new size at once, before the scene is drawn.
  chart_->layout()->activate();
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    chart_->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), chart_->sceneBoundingRect());
  }
  // The painter has ended with its block; the chart goes back to its shown size.
  chart_->resize(shown);
  chart_->layout()->activate();
  return picture;
}

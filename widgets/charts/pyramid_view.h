// The pyramid: the points stacked as bands of a triangle, the first at the bottom, each
// band as high as its share of the total, marks beside the bands. Painted from the
// chart's points whenever shown, so it never holds a copy of them.
#pragma once

#include <QColor>
#include <QWidget>

#include "widgets/charts/chart_point.h"

class QPainter;

// Paints the pyramid of the points into area (background included).
void PaintPyramid(QPainter& painter, const QRect& area, const ChartPoints& points, const QColor& background);

class TPyramidView : public QWidget {
  Q_OBJECT

 public:
  TPyramidView(const ChartPoints& points, QWidget* parent = nullptr);
  void SetBackgroundColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ChartPoints& points_;
  QColor background_;
};

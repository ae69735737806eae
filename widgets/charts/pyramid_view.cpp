/*
 * Paints the points as bands cut from a triangle, stacked from its base. Each band with a positive
 * value is as tall as its share of the total, and its mark is drawn to the right of the triangle's
 * width. TPyramidView stores only a reference to the points and the background, and repaints
 * through PaintPyramid.
 */
#include "widgets/charts/pyramid_view.h"

#include <QPainter>
#include <QPolygonF>

namespace {

constexpr double kShapeShare = 0.6;  // of the width; the marks take the rest
constexpr int kMargin = 10;

// The triangle the bands are cut from: apex at the top, base along the bottom.
struct Triangle {
  double centerX, top, bottom, halfBase;
  // The half-width grows linearly from 0 at the apex. With top 10, bottom 290 and halfBase 100, y
  // 150 gives 100 * 140 / 280 = 50.
  double HalfWidthAt(double y) const { return halfBase * (y - top) / (bottom - top); }
};

QPolygonF Band(const Triangle& shape, double lowY, double highY) {
  double low = shape.HalfWidthAt(lowY), high = shape.HalfWidthAt(highY);
  return QPolygonF({QPointF(shape.centerX - low, lowY), QPointF(shape.centerX + low, lowY),
                    QPointF(shape.centerX + high, highY), QPointF(shape.centerX - high, highY)});
}

}  // namespace

void PaintPyramid(QPainter& painter, const QRect& area, const ChartPoints& points, const QColor& background) {
  painter.fillRect(area, background);
  QRect inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
  double total = ChartTotal(points);
  // Only the background is painted when the total is not positive or the margins leave no room.
  if (total <= 0 || inner.width() <= 0 || inner.height() <= 0) return;
  Triangle shape{inner.left() + inner.width() * kShapeShare / 2, double(inner.top()), double(inner.bottom()),
                 inner.width() * kShapeShare / 2};
  double markX = inner.left() + inner.width() * kShapeShare + kMargin;
  double lowY = shape.bottom;
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ChartPoint& point : points) {
    // A zero or negative value would make an empty or inverted band.
    if (point.value <= 0) continue;
    // For example, a shape 280 pixels high and a value of 25 out of 100 make a band 70 pixels
    // high.
    double highY = lowY - (shape.bottom - shape.top) * point.value / total;
    painter.setPen(Qt::black);
    painter.setBrush(point.color);
    painter.drawPolygon(Band(shape, lowY, highY));
    QRectF markBox(markX, highY, inner.right() - markX, lowY - highY);
    // TextDontClip lets a long mark run past its box.
    painter.drawText(markBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, ChartMark(point, total));
    lowY = highY;
  }
}

// points_ is a reference, so the points must outlive the view.
TPyramidView::TPyramidView(const ChartPoints& points, QWidget* parent)
    : QWidget(parent), points_(points), background_(Qt::white) {}

void TPyramidView::SetBackgroundColor(const QColor& color) {
  background_ = color;
  update();
}

void TPyramidView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintPyramid(painter, rect(), points_, background_);
}

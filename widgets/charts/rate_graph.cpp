/*
 * Draws a scrolling rate graph into a QImage from a list of values: a black fill, a green grid
 * whose vertical lines shift with a phase, and a line with the newest value at x = 0. Each Plot
 * trims the history to what fits the width, appends the clamped value, and stores the phase and
 * scale to draw with before it steps the phase. paintEvent draws from those stored values, so a
 * repaint between Plots shows the same picture.
 */
#include "widgets/charts/rate_graph.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int kGridStep = 10;
constexpr int kPixelsPerValue = 2;
constexpr int kPhaseCount = 5;
const QColor kGridColor(0, 80, 0);
const QColor kLineColor(0, 192, 0);

// Height of a value's point from the top: H - v / S * H, truncated.
int PointY(uint32_t value, uint32_t fullScale, int height) {
  // A zero scale puts every point on the bottom edge instead of dividing by zero.
  if (fullScale == 0) return height;
  // The product is computed in 64 bits. Value 50 at scale 100 and height 80 gives 80 - 40 = 40.
  return height - static_cast<int>(static_cast<uint64_t>(value) * static_cast<uint64_t>(height) / fullScale);
}

void DrawGrid(QPainter& painter, const QSize& size, int phase) {
  painter.setPen(kGridColor);
  // The first vertical line is at 10 - 2 * phase, e.g. x 6 at phase 2.
  for (int x = kGridStep - kPixelsPerValue * phase; x < size.width(); x += kGridStep) {
    painter.drawLine(x, 0, x, size.height() - 1);
  }
  for (int y = 0; y < size.height(); y += kGridStep) painter.drawLine(0, y, size.width() - 1, y);
}

void DrawLine(QPainter& painter, int height, const std::vector<uint32_t>& history, uint32_t fullScale) {
  painter.setPen(kLineColor);
  QPoint previous;
  for (size_t i = 0; i < history.size(); ++i) {
    uint32_t value = history[history.size() - 1 - i];  // newest first
    // Each older value sits 2 pixels further right.
    QPoint point(static_cast<int>(i) * kPixelsPerValue, PointY(value, fullScale, height));
    if (i > 0) painter.drawLine(previous, point);
    previous = point;
  }
}

}  // namespace

QImage DrawRateGraph(const QSize& size, const std::vector<uint32_t>& history, int phase, uint32_t fullScale) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  DrawGrid(painter, size, phase);
  DrawLine(painter, size.height(), history, fullScale);
  return picture;
}

// The image covers the whole widget, so Qt need not clear it first.
TRateGraph::TRateGraph(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TRateGraph::Plot(uint64_t value, uint32_t fullScale) {
  // Clamping keeps every point from rising above the top edge.
  uint32_t limited = static_cast<uint32_t>(std::min<uint64_t>(value, fullScale));
  // Width 200 keeps 99 old values; with the new one that makes 100 values, at x 0 to 198.
  size_t keep = static_cast<size_t>(std::max(width() / kPixelsPerValue - 1, 0));
  if (history_.size() > keep) history_.erase(history_.begin(), history_.end() - static_cast<ptrdiff_t>(keep));
  history_.push_back(limited);
  drawnPhase_ = phase_;
  drawnFullScale_ = fullScale;
  // Steps the phase down: 0 becomes (0 + 4) % 5 = 4, then 3, 2, 1, 0.
  phase_ = (phase_ + kPhaseCount - 1) % kPhaseCount;
  update();
}

void TRateGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, DrawRateGraph(size(), history_, drawnPhase_, drawnFullScale_));
}

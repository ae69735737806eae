#include "widgets/charts/chart_point.h"

#include <array>

namespace {

// Strong, distinct colours first, lighter ones after; white is left out so that no point
// vanishes on a white background.
constexpr std::array<QRgb, 16> kPalette = {
    0xFF0000, 0x00A000, 0xFFD700, 0x0000FF, 0xFF00FF, 0x008080, 0x000080, 0x800000,
    0x00FF00, 0x808000, 0x800080, 0xC0C0C0, 0x00FFFF, 0xFF8000, 0x808080, 0x4080FF,
};

}  // namespace

double ChartTotal(const ChartPoints& points) {
  double total = 0;
  for (const ChartPoint& point : points) total += point.value;
  return total;
}

QString ChartMark(const ChartPoint& point, double total) {
  double percent = total > 0 ? point.value * 100.0 / total : 0.0;
  return QStringLiteral("%1 %2 %").arg(point.label).arg(percent, 0, 'f', 1);
}

QString ShownChartText(const QString& text) { return text.toHtmlEscaped(); }

QColor ChartPointColor(int index) { return QColor(kPalette[static_cast<size_t>(index) % kPalette.size()]); }

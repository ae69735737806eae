// The points a chart shows and the kinds of series that can show them.
#pragma once

#include <QColor>
#include <QString>
#include <vector>

// The order of the kind buttons on the statistics pages.
enum class ChartKind { Pie, Bar, Donut, HorizontalBar, Pyramid };

struct ChartPoint {
  QString label;
  double value = 0;
  QColor color;  // fixed when the point is added
};

using ChartPoints = std::vector<ChartPoint>;

// Sum of all values.
double ChartTotal(const ChartPoints& points);
// A point's mark: its label and its share of the total, "TCP 25.0 %" ("TCP 0.0 %" when
// the total is 0).
QString ChartMark(const ChartPoint& point, double total);
// A text as Qt Charts must be given it to show it as written: its legends and slice
// labels read rich text, where "< 64" would be taken for the start of a tag.
QString ShownChartText(const QString& text);
// The colour of the point at that index; the same index always gets the same colour.
QColor ChartPointColor(int index);

/*
 * Replaces the chart's own legend with an item that draws the entries in columns at the chart's
 * right edge. The constructor hides the built-in legend, saves the chart's margins and re-arranges
 * whenever the chart's geometry changes. SetEntries stores the entries and re-arranges them.
 * Arrange works out the grid and widens the right margin so the plot leaves room for the legend.
 * The destructor disconnects, restores the saved margins and shows the built-in legend again.
 */
#include "widgets/charts/column_legend.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLegend>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPadding = 8;
constexpr qreal kMarkerGap = 5;
constexpr qreal kColumnGap = 12;
constexpr qreal kLargestShare = 0.6;  // of the chart's width, for all columns together

}  // namespace

ColumnLegend::ColumnLegend(QChart* chart) : QGraphicsItem(chart), chart_(chart), chartMargins_(chart->margins()) {
  chart_->legend()->hide();
  // The connection is kept so the destructor can drop it; the lambda captures this, and the chart
  // outlives the item.
  resized_ = QObject::connect(chart_, &QChart::geometryChanged, chart_, [this] { Arrange(); });
}

ColumnLegend::~ColumnLegend() {
  QObject::disconnect(resized_);
  chart_->setMargins(chartMargins_);
  chart_->legend()->show();
}

void ColumnLegend::SetEntries(std::vector<Entry> entries) {
  entries_ = std::move(entries);
  Arrange();
}

void ColumnLegend::Arrange() {
  // QGraphicsItem requires this call before boundingRect changes, and Arrange rewrites area_.
  prepareGeometryChange();
  const QFontMetricsF metrics(chart_->legend()->font());
  rowHeight_ = metrics.height() + 4;
  const QRectF chartArea = chart_->rect();
  // At least one row's height counts as usable, even on a chart too short for one row.
  const qreal usable = std::max(rowHeight_, chartArea.height() - 2 * kPadding);
  // With no entries the count is still 1, so the divisions below stay defined.
  const int count = std::max<int>(1, static_cast<int>(entries_.size()));
  // First as many rows as fit, then the fewest columns for all entries, then the rows spread
  // evenly over those columns. For example, 10 entries with room for 7 rows give 2 columns and
  // then 5 rows, so the columns hold 5 and 5 rather than 7 and 3.
  rows_ = std::max(1, static_cast<int>(usable / rowHeight_));
  columns_ = (count + rows_ - 1) / rows_;
  rows_ = (count + columns_ - 1) / columns_;
  qreal widest = 0;
  for (const Entry& entry : entries_) widest = std::max(widest, metrics.horizontalAdvance(entry.text));
  const qreal marker = metrics.ascent();
  columnWidth_ = marker + kMarkerGap + widest + kColumnGap;
  // The columns together take at most 60% of the chart's width; text that no longer fits is elided
  // in paint.
  columnWidth_ = std::min(columnWidth_, chartArea.width() * kLargestShare / columns_);
  const qreal width = entries_.empty() ? 0 : columns_ * columnWidth_;
  const qreal height = rows_ * rowHeight_;
  // The legend is right-aligned inside the padding and centred vertically on the chart.
  area_ = QRectF(chartArea.right() - kPadding - width, chartArea.center().y() - height / 2, width, height);
  QMargins margins = chartMargins_;
  // The margin is built from the margins saved at construction, not the current ones, so repeated
  // arrangements do not keep adding the legend's width.
  margins.setRight(chartMargins_.right() + static_cast<int>(std::ceil(width + kPadding)));
  // The margins are set only when they differ, so an arrangement that changes nothing leaves the
  // chart's layout alone.
  if (chart_->margins() != margins) chart_->setMargins(margins);
  update();
}

QRectF ColumnLegend::EntryRect(size_t index) const {
  // Entries fill the grid column by column. With 5 rows, index 7 falls in column 1, row 2.
  const int column = static_cast<int>(index) / rows_;
  const int row = static_cast<int>(index) % rows_;
  // The column gap is cut off the right of each entry, keeping neighbouring columns apart.
  return QRectF(area_.left() + column * columnWidth_, area_.top() + row * rowHeight_, columnWidth_ - kColumnGap,
                rowHeight_);
}

QRectF ColumnLegend::boundingRect() const { return area_; }

void ColumnLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  const QFont font = chart_->legend()->font();
  const QFontMetricsF metrics(font);
  const qreal marker = metrics.ascent();
  painter->setFont(font);
  for (size_t index = 0; index < entries_.size(); ++index) {
    const QRectF place = EntryRect(index);
    // The colour square is as tall as the font's ascent and is centred vertically in its row.
    const QRectF box(place.left(), place.center().y() - marker / 2, marker, marker);
    painter->setPen(entries_[index].color.darker());
    painter->setBrush(entries_[index].color);
    painter->drawRect(box);
    // The text takes the rest of the entry after the square and its gap.
    const QRectF textPlace(box.right() + kMarkerGap, place.top(), place.right() - box.right() - kMarkerGap,
                           place.height());
    painter->setPen(chart_->legend()->labelColor());
    painter->drawText(textPlace, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(entries_[index].text, Qt::ElideRight, textPlace.width()));
  }
}

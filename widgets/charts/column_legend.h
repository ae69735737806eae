// The legend of the bar kinds: one entry per point (its colour and mark), drawn at the
// chart's right in as many columns as the chart's height needs, so that a short chart
// (the report's 700 x 300 pictures) shows every entry. Qt's own legend has one column
// and cuts off what does not fit. The chart's right margin is widened to make room.
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QMargins>
#include <QMetaObject>
#include <QString>
#include <vector>

class QChart;

class ColumnLegend : public QGraphicsItem {
 public:
  struct Entry {
    QColor color;
    QString text;
  };

  // Draws on the chart; the chart's own legend is hidden while this lives.
  explicit ColumnLegend(QChart* chart);
  ~ColumnLegend() override;

  void SetEntries(std::vector<Entry> entries);
  // The entries' places for the chart's current size, and the chart's margins with them.
  void Arrange();

  int Columns() const { return columns_; }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QRectF EntryRect(size_t index) const;

  QChart* chart_;
  QMetaObject::Connection resized_;
  QMargins chartMargins_;
  std::vector<Entry> entries_;
  int rows_ = 1;
  int columns_ = 1;
  qreal columnWidth_ = 0;
  qreal rowHeight_ = 0;
  QRectF area_;
};

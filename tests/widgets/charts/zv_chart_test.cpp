// The chart control as the statistics pages use it: points kept across kind switches,
// values and marks updated in place and the marks rewritten once per burst of changes,
// one active series at a time, the pyramid drawn bottom up.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QSet>
#include <QTextDocument>
#include <QPieSeries>
#include <QPieSlice>
#include <QSignalSpy>
#include <QValueAxis>

#include "tests/gui_support/gui_test_helpers.h"
#include "tests/gui_support/qt_test_application.h"
#include "widgets/charts/column_legend.h"
#include "widgets/charts/zv_chart.h"

namespace {

// What one point looks like in the active series: the Qt object that shows it, its
// value, its text and its colour.
struct ShownPoint {
  // The slice or bar set itself, compared by pointer to tell an update in place from a rebuilt
  // series.
  QObject* item;
  // For bars, the value is read at index 0 of the point's set.
  double value;
  QString text;
  QColor color;
};

// The fixture shows a 400x300 chart with no points. Without SetKind, the chart shows a pie series.
class ChartTest : public testing::Test {
 protected:
  ChartTest() {
    chart_.resize(400, 300);
    chart_.show();
  }
  // The one series the chart shows now, nullptr for none.
  QAbstractSeries* ActiveSeries() const {
    QList<QAbstractSeries*> series = chart_.Chart()->series();
    // Records a failure if the chart ever holds more than one series, but still returns the first.
    EXPECT_LE(series.size(), 1);
    return series.isEmpty() ? nullptr : series.first();
  }
  // Reads every point back from whichever series type is active. The pyramid, or no series at all,
  // gives an empty vector.
  std::vector<ShownPoint> Shown() const {
    std::vector<ShownPoint> shown;
    // qobject_cast gives nullptr on a type mismatch or a null series, so then neither branch runs.
    if (auto* pie = qobject_cast<QPieSeries*>(ActiveSeries())) {
      for (QPieSlice* slice : pie->slices()) shown.push_back({slice, slice->value(), slice->label(), slice->color()});
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(ActiveSeries())) {
      for (QBarSet* set : bars->barSets()) shown.push_back({set, set->at(0), set->label(), set->color()});
    }
    return shown;
  }
  // Declared before chart_, so the application exists when the chart is constructed.
  QApplication& application_ = zv::test::QtTestApplication();
  TZVChart chart_;
};

// The kinds drawn through a Qt Charts series. The pyramid shows no series, so it is left out.
const ChartKind kSeriesKinds[] = {ChartKind::Pie, ChartKind::Bar, ChartKind::Donut, ChartKind::HorizontalBar};

// Two points, 30 and 10, are shown under every series kind. UDP's share is 10 of 40, so its mark
// is "UDP 25.0 %", and its colour comes from its index.
TEST_F(ChartTest, EveryKindShowsTheSamePointsInOneSeries) {
  chart_.AddPoint("TCP", 30);
  chart_.AddPoint("UDP", 10);
  struct Case { ChartKind kind; QAbstractSeries::SeriesType type; };
  const Case cases[] = {
      {ChartKind::Bar, QAbstractSeries::SeriesTypeBar},
      {ChartKind::Donut, QAbstractSeries::SeriesTypePie},
      {ChartKind::HorizontalBar, QAbstractSeries::SeriesTypeHorizontalBar},
      {ChartKind::Pie, QAbstractSeries::SeriesTypePie},
  };
  for (const Case& c : cases) {
    chart_.SetKind(c.kind);
    ASSERT_NE(ActiveSeries(), nullptr);
    EXPECT_EQ(ActiveSeries()->type(), c.type);
    EXPECT_EQ(chart_.Kind(), c.kind);
    std::vector<ShownPoint> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].value, 30);
    EXPECT_EQ(shown[1].text, "UDP 25.0 %");
    EXPECT_EQ(shown[1].color, chart_.PointColor(1));
  }
  // The last case leaves the chart as a pie, which has no hole. The donut must have one.
  auto* pie = qobject_cast<QPieSeries*>(ActiveSeries());
  EXPECT_EQ(pie->holeSize(), 0);
  chart_.SetKind(ChartKind::Donut);
  EXPECT_GT(qobject_cast<QPieSeries*>(ActiveSeries())->holeSize(), 0);
  // The pyramid shows no series, but the points and labels survive the switch.
  chart_.SetKind(ChartKind::Pyramid);
  EXPECT_EQ(ActiveSeries(), nullptr);
  EXPECT_EQ(chart_.PointCount(), 2);
  EXPECT_EQ(chart_.PointLabel(0), "TCP");
}

// For each series kind, a value change must keep the same slice or bar objects and rewrite both
// marks. Point 0 becomes 3 of 4 (75.0 %) and point 1 becomes 1 of 4 (25.0 %).
TEST_F(ChartTest, ValuesChangeInPlaceAndMarksFollow) {
  for (ChartKind kind : kSeriesKinds) {
    chart_.Clear();
    chart_.SetKind(kind);
    EXPECT_EQ(chart_.AddPoint("IP", 1), 0);
    EXPECT_EQ(chart_.AddPoint("ARP", 1), 1);
    // Marks are rewritten from the event loop, so events are processed before each reading.
    zv::test::ProcessEvents();
    std::vector<ShownPoint> before = Shown();
    chart_.SetPointValue(0, 3);
    zv::test::ProcessEvents();
    std::vector<ShownPoint> after = Shown();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].item, before[0].item) << "the series was rebuilt";
    EXPECT_EQ(after[1].item, before[1].item);
    EXPECT_EQ(after[0].value, 3);
    EXPECT_EQ(after[0].text, "IP 75.0 %");
    EXPECT_EQ(after[1].text, "ARP 25.0 %");
    EXPECT_EQ(chart_.PointValue(0), 3);
  }
}

// Fifty value changes in a row emit no labelChanged on slice 0 until events are processed, and
// then exactly one. Its share goes from 1 of 50 to 1 of 1275, so its label really changes.
TEST_F(ChartTest, MarksAreRewrittenOncePerBurstOfChanges) {
  for (int i = 0; i < 50; ++i) chart_.AddPoint(QString::number(i), 1);
  zv::test::ProcessEvents();
  auto* pie = qobject_cast<QPieSeries*>(ActiveSeries());
  ASSERT_NE(pie, nullptr);
  QSignalSpy labelChanges(pie->slices().at(0), &QPieSlice::labelChanged);
  for (int i = 0; i < 50; ++i) chart_.SetPointValue(i, i + 1.0);
  EXPECT_EQ(labelChanges.count(), 0);
  zv::test::ProcessEvents();
  EXPECT_EQ(labelChanges.count(), 1);
  EXPECT_EQ(pie->slices().at(49)->label(), chart_.PointMark(49));
}

// The axis maximum must cover the largest value and shrink back with it. After 5000 drops to 3,
// the maximum must lie between 3 and 10.
TEST_F(ChartTest, BarValueAxisFollowsTheLargestValue) {
  chart_.SetKind(ChartKind::HorizontalBar);
  chart_.AddPoint("a", 10);
  zv::test::ProcessEvents();
  auto* axis = qobject_cast<QValueAxis*>(chart_.Chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(axis, nullptr);
  EXPECT_GE(axis->max(), 10);
  chart_.SetPointValue(0, 5000);
  zv::test::ProcessEvents();
  EXPECT_GE(axis->max(), 5000);
  chart_.SetPointValue(0, 3);
  zv::test::ProcessEvents();
  EXPECT_GE(axis->max(), 3);
  EXPECT_LT(axis->max(), 10);
}

TEST_F(ChartTest, MarksShowLabelAndShare) {
  EXPECT_EQ(chart_.AddPoint("Other", 0), 0);
  EXPECT_EQ(chart_.PointMark(0), "Other 0.0 %");
  chart_.AddPoint("< 64", 1);
  chart_.AddPoint("64 - 127", 2);
  EXPECT_EQ(chart_.PointMark(1), "< 64 33.3 %");
  EXPECT_EQ(chart_.PointMark(2), "64 - 127 66.7 %");
}

// Colours depend on the index alone. Adjacent indices differ, and after Clear the indices restart
// at 0. Points added again under another kind get the same colours at the same indices.
TEST_F(ChartTest, ColoursBelongToPointIndices) {
  for (int i = 0; i < 4; ++i) chart_.AddPoint(QString::number(i), 1);
  std::vector<QColor> colours;
  for (int i = 0; i < 4; ++i) colours.push_back(chart_.PointColor(i));
  for (int i = 1; i < 4; ++i) EXPECT_NE(colours[i], colours[i - 1]);
  chart_.SetKind(ChartKind::Bar);
  chart_.Clear();
  EXPECT_EQ(chart_.PointCount(), 0);
  EXPECT_TRUE(Shown().empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chart_.AddPoint("again", 2), i);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown()[static_cast<size_t>(i)].color, colours[static_cast<size_t>(i)]);
}

TEST_F(ChartTest, ValueForAMissingPointIsIgnored) {
  chart_.AddPoint("only", 5);
  // Index 1 is past the single point and -1 is before it, so both calls must leave the chart
  // unchanged.
  chart_.SetPointValue(1, 7);
  chart_.SetPointValue(-1, 7);
  zv::test::ProcessEvents();
  ASSERT_EQ(chart_.PointCount(), 1);
  EXPECT_EQ(chart_.PointValue(0), 5);
}

// The pyramid's first point, 80, fills the bottom and the second, 20, the top. Pixels are sampled
// near the bottom and at y 40, and the corner must stay the white background.
TEST_F(ChartTest, PyramidStacksThePointsFromTheBottom) {
  chart_.SetBackgroundColor(Qt::white);
  chart_.SetKind(ChartKind::Pyramid);
  chart_.AddPoint("big", 80);
  chart_.AddPoint("small", 20);
  QImage picture = chart_.grab().toImage();
  int centreX = picture.width() * 3 / 10;  // the shape takes the left part
  EXPECT_EQ(picture.pixelColor(centreX, picture.height() - 20), chart_.PointColor(0));
  EXPECT_EQ(picture.pixelColor(centreX, 40), chart_.PointColor(1));
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::white));
}

// For each kind, RenderPicture must draw at the asked size with the current background. It must
// not resize the chart on screen, and a new background colour applies to the next picture.
TEST_F(ChartTest, PicturesHaveTheAskedSizeAndLeaveTheShownChartAlone) {
  chart_.AddPoint("TCP", 3);
  chart_.AddPoint("UDP", 1);
  for (ChartKind kind : {ChartKind::Pie, ChartKind::HorizontalBar, ChartKind::Pyramid}) {
    chart_.SetKind(kind);
    chart_.SetBackgroundColor(Qt::white);
    QSizeF shown = chart_.Chart()->size();
    QImage picture = chart_.RenderPicture(QSize(700, 300));
    EXPECT_EQ(picture.size(), QSize(700, 300));
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(chart_.Chart()->size(), shown);
    chart_.SetBackgroundColor(Qt::darkGray);
    EXPECT_EQ(chart_.BackgroundColor(), QColor(Qt::darkGray));
    EXPECT_EQ(chart_.RenderPicture(QSize(70, 30)).pixelColor(0, 0), QColor(Qt::darkGray));
  }
}

// The report draws the charts of pages the user may never have opened.
TEST(ChartPictureTest, AChartNeverShownStillDrawsItsPoints) {
  // The chart has a null parent and is never shown. Its picture must still contain point 0's
  // colour somewhere.
  zv::test::QtTestApplication();
  for (ChartKind kind : {ChartKind::Pie, ChartKind::Donut, ChartKind::Bar, ChartKind::Pyramid}) {
    TZVChart chart(nullptr, kind);
    chart.AddPoint("all", 10);
    QImage picture = chart.RenderPicture(QSize(700, 300));
    bool found = false;
    // Every second pixel in each direction is sampled, and the search stops at the first match.
    for (int y = 0; y < picture.height() && !found; y += 2) {
      for (int x = 0; x < picture.width() && !found; x += 2) found = picture.pixelColor(x, y) == chart.PointColor(0);
    }
    EXPECT_TRUE(found) << "kind " << static_cast<int>(kind);
  }
}

// A point added to a bar chart on show gets a bar of its own beside the others (its
// colour covers far more than the legend marker).
TEST_F(ChartTest, BarsAddedWhileShownStandBesideTheOthers) {
  // The chart is given event-loop time after each point. More than 1000 pixels in UDP's colour
  // means a full bar, not only a legend marker.
  for (ChartKind kind : {ChartKind::Bar, ChartKind::HorizontalBar}) {
    chart_.Clear();
    chart_.SetKind(kind);
    chart_.AddPoint("TCP", 10);
    zv::test::ProcessEvents(50);
    chart_.AddPoint("UDP", 8);
    zv::test::ProcessEvents(50);
    const QImage shown = chart_.grab().toImage();
    int covered = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) covered += shown.pixelColor(x, y).rgb() == chart_.PointColor(1).rgb();
    }
    EXPECT_GT(covered, 1000) << "kind " << static_cast<int>(kind);
  }
}

// Labels containing '<', '>' and '&' are tried. Each slice or bar label, parsed as HTML, must give
// back text starting with the point's label, and no legend label may parse to empty text.
TEST_F(ChartTest, LabelsThatLookLikeMarkupAreShownAsWritten) {
  chart_.AddPoint("< 64", 3);
  chart_.AddPoint("> 1023 & more", 1);
  for (ChartKind kind : kSeriesKinds) {
    chart_.SetKind(kind);
    chart_.RenderPicture(QSize(200, 150));  // the marks are written
    QStringList legend;
    for (QLegendMarker* marker : chart_.Chart()->legend()->markers()) legend << marker->label();
    const std::vector<ShownPoint> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (size_t i = 0; i < shown.size(); ++i) {
      QTextDocument document;
      document.setHtml(shown[i].text);  // as Qt Charts reads a label
      EXPECT_TRUE(document.toPlainText().startsWith(chart_.PointLabel(static_cast<int>(i))))
          << document.toPlainText().toStdString();
    }
    for (const QString& label : legend) {
      QTextDocument document;
      document.setHtml(label);
      EXPECT_FALSE(document.toPlainText().isEmpty());
    }
  }
}

// A label is visible only while its slice's value is non-zero.
TEST_F(ChartTest, EmptySlicesShowNoLabel) {
  chart_.AddPoint("TCP", 5);
  chart_.AddPoint("UDP", 0);
  chart_.AddPoint("ICMP", 0);
  auto* pie = qobject_cast<QPieSeries*>(ActiveSeries());
  ASSERT_NE(pie, nullptr);
  EXPECT_TRUE(pie->slices().at(0)->isLabelVisible());
  EXPECT_FALSE(pie->slices().at(1)->isLabelVisible());
  EXPECT_FALSE(pie->slices().at(2)->isLabelVisible());
  // Visibility follows each value change at once, without processing events, unlike the marks.
  chart_.SetPointValue(1, 2);
  chart_.SetPointValue(0, 0);
  EXPECT_FALSE(pie->slices().at(0)->isLabelVisible());
  EXPECT_TRUE(pie->slices().at(1)->isLabelVisible());
}

// The empty text is shown until the first point is added and comes back after Clear.
TEST_F(ChartTest, AnEmptyChartSaysWhatItsTextSaysUntilItHasAPoint) {
  chart_.SetEmptyText("Tick rows <here>");
  QTextDocument document;
  document.setHtml(chart_.ShownEmptyText());
  // The angle brackets survive HTML parsing only if the shown text escapes them.
  EXPECT_EQ(document.toPlainText(), "Tick rows <here>");
  chart_.AddPoint("TCP", 1);
  EXPECT_TRUE(chart_.ShownEmptyText().isEmpty());
  chart_.Clear();
  EXPECT_FALSE(chart_.ShownEmptyText().isEmpty());
}

}  // namespace

// A report's bar chart is 300 pixels high: a legend with more entries than fit in one
// column goes on in more columns, each entry whole and inside the picture.
TEST_F(ChartTest, ABarLegendTooLongForOneColumnShowsEveryEntryInTheChart) {
  // For both bar kinds, 30 long labels at 700x300 must produce a ColumnLegend among the chart's
  // child items, with at least two columns. Qt's own legend must be hidden, and the legend's area
  // must lie within the picture and start no more than 60 pixels right of the plot area.
  for (ChartKind kind : {ChartKind::Bar, ChartKind::HorizontalBar}) {
    chart_.Clear();
    chart_.SetKind(kind);
    chart_.resize(700, 300);
    for (int i = 0; i < 30; ++i) chart_.AddPoint(QString("Protocol number %1").arg(i), 100 + i);
    zv::test::ProcessEvents(50);  // shown at the picture's size, so both have one layout
    chart_.SetBackgroundColor(Qt::white);
    const QImage picture = chart_.RenderPicture(QSize(700, 300));
    ColumnLegend* legend = nullptr;
    for (QGraphicsItem* item : chart_.Chart()->childItems()) {
      if (auto* found = dynamic_cast<ColumnLegend*>(item)) legend = found;
    }
    ASSERT_NE(legend, nullptr);
    EXPECT_GE(legend->Columns(), 2);
    EXPECT_FALSE(chart_.Chart()->legend()->isVisible()) << "Qt's one-column legend is hidden";
    // toAlignedRect rounds outward to whole pixels, so partly covered pixels are inside the
    // checked area.
    const QRect area = legend->boundingRect().toAlignedRect();
    EXPECT_TRUE(QRect(0, 0, 700, 300).contains(area)) << area.x() << "," << area.y() << " " << area.width() << "x"
                                                      << area.height();
    EXPECT_LE(area.left(), chart_.Chart()->plotArea().right() + 60) << "the plot makes room beside it";
    QSet<QRgb> colours;
    // Collects every colour drawn in the legend's area. Each point's colour must be among them,
    // showing that every entry's marker was drawn.
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) colours.insert(picture.pixel(x, y));
    }
    for (int i = 0; i < chart_.PointCount(); ++i) {
      EXPECT_TRUE(colours.contains(chart_.PointColor(i).rgb())) << "entry " << i << " drawn";
    }
  }
}

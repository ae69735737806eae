// The rate graph: how many values it keeps for its width, the full-scale limit, the
// picture (black background, grid, line with the newest value at the left), the grid
// phase moving with every plot and a repaint that changes nothing.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/gui_support/gui_test_helpers.h"
#include "tests/gui_support/qt_test_application.h"
#include "widgets/charts/rate_graph.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGrid(0, 80, 0);
const QColor kLine(0, 192, 0);

class RateGraphTest : public testing::Test {
 protected:
  RateGraphTest() {
    graph_.resize(200, 100);
    graph_.show();
  }
  QImage Picture() { return graph_.grab().toImage(); }
  QApplication& application_ = zv::test::QtTestApplication();
  TRateGraph graph_;
};

TEST_F(RateGraphTest, KeepsHalfTheWidthLessOneOlderValues) {
  struct Case { int width; size_t kept; };
  for (Case c : {Case{200, 100}, Case{201, 100}, Case{11, 5}, Case{2, 1}, Case{1, 1}}) {
    TRateGraph graph;
    graph.resize(c.width, 50);
    for (uint32_t value = 0; value < 150; ++value) graph.Plot(value, 10000);
    ASSERT_EQ(graph.History().size(), c.kept) << "width " << c.width;
    EXPECT_EQ(graph.History().back(), 149u);
    EXPECT_EQ(graph.History().front(), 150 - c.kept);
  }
}

TEST_F(RateGraphTest, ValuesAreLimitedToTheFullScale) {
  graph_.Plot(20000, 10000);
  graph_.Plot(uint64_t{1} << 40, 4000000000u);
  graph_.Plot(7, 0);
  EXPECT_EQ(graph_.History(), (std::vector<uint32_t>{10000, 4000000000u, 0}));
  EXPECT_EQ(Picture().pixelColor(5, 0), kGrid);  // a zero full scale still draws
}

TEST_F(RateGraphTest, DrawsGridAndLineWithTheNewestValueAtTheLeft) {
  graph_.Plot(1, 3);     // oldest: y = 100 - 33 = 67 at x = 4
  graph_.Plot(0, 10);    // y = 100, below the box
  graph_.Plot(50, 100);  // newest: y = 50 at x = 0
  QImage picture = Picture();
  EXPECT_EQ(picture.pixelColor(5, 5), kBlack);
  EXPECT_EQ(picture.pixelColor(5, 0), kGrid);
  EXPECT_EQ(picture.pixelColor(5, 90), kGrid);
  EXPECT_EQ(picture.pixelColor(199, 95), kBlack);
  EXPECT_EQ(picture.pixelColor(0, 50), kLine);
  // The third plot drew with phase 3: vertical lines at 4, 14, 24 ...
  EXPECT_EQ(picture.pixelColor(14, 5), kGrid);
  EXPECT_EQ(picture.pixelColor(10, 5), kBlack);
}

TEST_F(RateGraphTest, ScaleIsTruncatedToWholePixels) {
  graph_.Plot(1, 3);  // 100 - 33.3 -> 67
  graph_.Plot(1, 3);
  QImage picture = Picture();
  EXPECT_EQ(picture.pixelColor(0, 67), kLine);
  EXPECT_EQ(picture.pixelColor(2, 67), kLine);
  EXPECT_NE(picture.pixelColor(0, 66), kLine);
  EXPECT_NE(picture.pixelColor(0, 68), kLine);
}

TEST_F(RateGraphTest, GridPhaseCyclesAndMovesTheVerticalLines) {
  const int phases[] = {0, 4, 3, 2, 1, 0, 4};
  for (int phase : phases) {
    ASSERT_EQ(graph_.Phase(), phase);
    graph_.Plot(0, 10000);
    QImage picture = Picture();
    int first = 10 - 2 * phase;
    for (int x = 0; x < 20; ++x) {
      bool onGrid = x == first || x == first + 10;
      EXPECT_EQ(picture.pixelColor(x, 5), onGrid ? kGrid : kBlack) << "phase " << phase << " x " << x;
    }
  }
}

TEST_F(RateGraphTest, RepaintDrawsTheSamePictureWithoutMoving) {
  for (uint32_t value : {100u, 9000u, 4000u}) graph_.Plot(value, 10000);
  QImage before = Picture();
  std::vector<uint32_t> history = graph_.History();
  int phase = graph_.Phase();
  graph_.repaint();
  graph_.hide();
  graph_.show();
  zv::test::ProcessEvents(20);
  EXPECT_EQ(Picture(), before);
  EXPECT_EQ(graph_.History(), history);
  EXPECT_EQ(graph_.Phase(), phase);
}

}  // namespace

// The statistics pages in a narrow window: the tool rows wrap so that every control
// stays in sight; an IP or MAC chart without ticked rows says how to fill it.
#include <QAbstractButton>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>

#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/charts/zv_chart.h"
#include "widgets/window_layout.h"

namespace zv::test {
namespace {

class StatisticsLayoutTest : public AnalysisWindowTest {};

TEST_F(StatisticsLayoutTest, ToolRowsWrapInANarrowWindowSoEveryButtonStaysInSight) {
  WindowLayout().IsPktWndMax = 0;
  WindowLayout().PktWnd_Width = 560;
  WindowLayout().PktWnd_Height = 560;
  TZVDataAnalystForm* window = OpenWindow();
  struct Case { int tab; const char* buttons[2]; };
  const Case cases[] = {{4, {"MacDonutBtn", "MacSaveChartBtn"}}, {6, {"IPDonutBtn", "IPSaveChartBtn"}},
                        {2, {"ProtDonutBtn", "ProtSaveChartBtn"}}, {7, {"SizeDonutBtn", "SizePyramidBtn"}}};
  for (const Case& c : cases) {
    Find<QTabBar>(window, "TabSet1")->setCurrentIndex(c.tab);
    ProcessEvents(20);
    QWidget* page = Find<QStackedWidget>(window, "PageControl")->currentWidget();
    for (const char* name : c.buttons) {
      auto* button = Find<QAbstractButton>(window, name);
      ASSERT_NE(button, nullptr);
      const QRect shown(button->mapTo(page, QPoint(0, 0)), button->size());
      EXPECT_TRUE(page->rect().contains(shown)) << name << " at " << shown.x() << "," << shown.y();
    }
  }
}

TEST_F(StatisticsLayoutTest, AStationChartWithoutTickedRowsSaysHowToFillIt) {
  TZVDataAnalystForm* window = OpenWindow();
  for (const char* name : {"IPChart", "MacChart"}) {
    EXPECT_TRUE(Find<TZVChart>(window, name)->ShownEmptyText().startsWith("Tick rows")) << name;
  }
}

}  // namespace
}  // namespace zv::test

// The packet page's panes in a person's hands: the list gets the largest share by
// default, pane sizes are kept as shares so a small window's layout fits a larger one,
// the layout buttons say what they do and keep the shown packet and the opened tree,
// and a narrow window scrolls its tab strip instead of cutting the captions.
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/hex_editor.h"
#include "widgets/window_layout.h"

namespace zv::test {
namespace {

// Helpers find each pane by its object name, so renaming a widget in the form breaks these
// lookups.
class PaneLayoutTest : public AnalysisWindowTest {
 protected:
  QTableView* Grid(TZVDataAnalystForm* window) { return Find<QTableView>(window, "DataStringGrid"); }
  QTreeWidget* Tree(TZVDataAnalystForm* window) { return Find<QTreeWidget>(window, "DataTreeView"); }
  THexEditor* Hex(TZVDataAnalystForm* window) { return Find<THexEditor>(window, "DataHexEditor"); }
  // The share is the list's height over the summed heights of list, tree and hex panes, always
  // counting the tree; for example 300 / (300 + 200 + 250) gives 0.40.
  double ListShare(TZVDataAnalystForm* window) {
    const int list = Grid(window)->height();
    return double(list) / (list + Tree(window)->height() + Hex(window)->height());
  }
  // A window that is not maximised, of that size.
  TZVDataAnalystForm* OpenSizedWindow(int width, int height) {
    // Clearing the maximised flag first makes the stored width and height the ones in force when
    // OpenWindow runs; heights are read only after events have been processed.
    WindowLayout().IsPktWndMax = 0;
    WindowLayout().PktWnd_Width = static_cast<DWORD>(width);
    WindowLayout().PktWnd_Height = static_cast<DWORD>(height);
    TZVDataAnalystForm* window = OpenWindow();
    ProcessEvents(50);
    return window;
  }
};

TEST_F(PaneLayoutTest, TheListGetsAtLeastFortyPercentOfTheHeightByDefault) {
  // One large and one small height are tried, and the height goes into the failure message so the
  // failing size can be told apart.
  for (QSize size : {QSize(990, 790), QSize(700, 450)}) {
    TZVDataAnalystForm* window = OpenSizedWindow(size.width(), size.height());
    EXPECT_GE(ListShare(window), 0.40) << size.height();
    // Closing the window's parent, not the form itself, ends this pass so the next size opens a
    // fresh window.
    window->parentWidget()->close();
    ProcessEvents();
  }
}

TEST_F(PaneLayoutTest, SizesKeptFromASmallWindowKeepTheirSharesInALargerOne) {
  struct Case { DWORD mode; };
  for (Case c : {Case{0}, Case{1}}) {
    // Resetting the whole layout keeps the share stored by the previous mode from carrying into
    // this one.
    WindowLayout() = ZV_WINDOW_LAYOUT{};
    WindowLayout().PktViewMode = c.mode;
    TZVDataAnalystForm* small = OpenSizedWindow(600, 400);
    const double smallShare = ListShare(small);
    small->parentWidget()->close();
    ProcessEvents();
    // Closing the small window must have stored a share strictly between nothing and kWholeShare.
    EXPECT_GT(WindowLayout().PktListWnd_Share, 0u);
    EXPECT_LT(WindowLayout().PktListWnd_Share, kWholeShare);

    TZVDataAnalystForm* large = OpenSizedWindow(990, 790);
    const int list = Grid(large)->height();
    // Mode 0 compares against all three panes, as ListShare does; mode 1 leaves the tree out and
    // must match the stored share divided by kWholeShare, within 0.02.
    const int panel = c.mode == 0 ? list + Tree(large)->height() + Hex(large)->height() : list + Hex(large)->height();
    const double largeShare = double(list) / panel;
    EXPECT_NEAR(largeShare, c.mode == 0 ? smallShare : double(WindowLayout().PktListWnd_Share) / kWholeShare, 0.02)
        << c.mode;
    // The share is kept but pixels grow, so the larger window's list must exceed 260 pixels.
    EXPECT_GT(list, 260) << "more rows in the larger window, mode " << c.mode;
    large->parentWidget()->close();
    ProcessEvents();
  }
}

TEST_F(PaneLayoutTest, LayoutButtonsSayWhatTheyDoAndKeepTheShownPacketAndTheOpenedTree) {
  TZVDataAnalystForm* window = OpenWindow();
  // Three hundred payload-type frames of 80 bytes give the tree a second top-level node, and row
  // 250 is far enough down that it must be scrolled to.
  std::vector<std::vector<uint8_t>> frames(300, ProbeFrame(kPayloadType, 80));
  Deliver(window, frames);
  Grid(window)->selectRow(250);
  Grid(window)->scrollTo(Grid(window)->model()->index(250, 0));
  QTreeWidget* tree = Tree(window);
  ASSERT_GT(tree->topLevelItemCount(), 1);
  tree->topLevelItem(1)->setExpanded(true);
  // The buttons are clicked in sequence without resetting, so each layout change starts from the
  // one before and all must keep row 250, the expanded node and the scroll position.
  for (const char* name : {"LeftRightAlignBtn", "RightLeftButton", "TopDownBtn"}) {
    auto* button = Find<QToolButton>(window, name);
    EXPECT_TRUE(button->toolTip().startsWith("Layout: ")) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    ProcessEvents(20);
    EXPECT_EQ(window->SelectedPacket(), 250) << name;
    EXPECT_EQ(Grid(window)->currentIndex().row(), 250) << name;
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded()) << name;
    const QRect row = Grid(window)->visualRect(Grid(window)->model()->index(250, 0));
    // The row's rectangle must lie wholly inside the viewport, not just be the current index.
    EXPECT_TRUE(Grid(window)->viewport()->rect().contains(row)) << "the shown packet's row stays in view, " << name;
  }
}

TEST_F(PaneLayoutTest, ANarrowWindowScrollsItsTabsInsteadOfCuttingTheirCaptions) {
  TZVDataAnalystForm* window = OpenSizedWindow(560, 400);
  auto* tabs = Find<QTabBar>(window, "TabSet1");
  EXPECT_TRUE(tabs->usesScrollButtons());
  EXPECT_EQ(tabs->elideMode(), Qt::ElideNone);
  // Each tab must be at least as wide as its caption's advance in the bar's font, so no caption is
  // cut even at 560 pixels.
  const QFontMetrics metrics(tabs->font());
  for (int tab = 0; tab < tabs->count(); ++tab) {
    EXPECT_GE(tabs->tabRect(tab).width(), metrics.horizontalAdvance(tabs->tabText(tab))) << tab;
  }
}

}  // namespace
}  // namespace zv::test

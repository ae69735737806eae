// Window settings: the layout record read from and written to the settings store, and
// the analysis window taking its place, size and pane layout from the record and giving
// them back when it closes.
#include <QMdiSubWindow>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/hex_editor.h"
#include "widgets/window_layout.h"

namespace zv::test {
namespace {

// Deleting the key first makes this a first read: each field must come back as its default, with
// the two maximised flags set to 1 and the rest 0.
TEST(WindowLayoutSettings, MissingValuesReadAsDefaultsWithoutCreatingTheKey) {
  zv::settings::DeleteKey(kZelvoranSettingsKey);
  ZV_WINDOW_LAYOUT layout{};
  // A non-zero value set before the read shows that the read overwrites fields with defaults
  // rather than leaving them as they were.
  layout.PktListWnd_Height = 99;
  ReadWindowSettings(layout);
  EXPECT_EQ(layout.IsAppMax, 1u);
  EXPECT_EQ(layout.IsPktWndMax, 1u);
  EXPECT_EQ(layout.PktListWnd_Height, 0u);
  EXPECT_EQ(layout.PktViewMode, 0u);
  // Reading must not create the key; only a write may.
  EXPECT_FALSE(zv::settings::KeyExists(kZelvoranSettingsKey));
}

TEST(WindowLayoutSettings, StoredValuesReadBackWithMaximisedStatesAndViewModeNormalised) {
  // Each case writes one stored value and checks the field reached through the member pointer. The
  // cases show the rules: any non-zero maximised flag reads as 1 (5 gives 1), and view modes 0 to
  // 2 pass through while 3 and 7 fall back to 0.
  struct Case { const char* name; uint32_t stored; DWORD ZV_WINDOW_LAYOUT::*field; DWORD read; };
  const Case cases[] = {
      {"IsAppMax", 0, &ZV_WINDOW_LAYOUT::IsAppMax, 0},
      {"IsAppMax", 5, &ZV_WINDOW_LAYOUT::IsAppMax, 1},
      {"IsPktWndMax", 0, &ZV_WINDOW_LAYOUT::IsPktWndMax, 0},
      {"PktViewMode", 2, &ZV_WINDOW_LAYOUT::PktViewMode, 2},
      {"PktViewMode", 3, &ZV_WINDOW_LAYOUT::PktViewMode, 0},
      {"PktViewMode", 7, &ZV_WINDOW_LAYOUT::PktViewMode, 0},
      {"AppWnd_Width", 1234, &ZV_WINDOW_LAYOUT::AppWnd_Width, 1234},
      {"pktdecodewnd_height", 77, &ZV_WINDOW_LAYOUT::PktDecodeWnd_Height, 77},  // names without regard to case
  };
  for (const Case& c : cases) {
    // The key is recreated for every case so that only that case's value exists, and every other
    // field reads as its default.
    zv::settings::DeleteKey(kZelvoranSettingsKey);
    ASSERT_TRUE(zv::settings::CreateKey(kZelvoranSettingsKey));
    ASSERT_TRUE(zv::settings::WriteDword(kZelvoranSettingsKey, c.name, c.stored));
    ZV_WINDOW_LAYOUT layout{};
    ReadWindowSettings(layout);
    // The message names the value and its stored number, so a failing case can be told apart from
    // the others that share a name.
    EXPECT_EQ(layout.*c.field, c.read) << c.name << "=" << c.stored;
  }
}

TEST(WindowLayoutSettings, WrittenRecordReadsBackWholeAsThirtyTwoBitValues) {
  ZV_WINDOW_LAYOUT written{};
  // This treats the record as a run of DWORDs starting at IsAppMax and gives each field its own
  // value (100, 101, ...), so a swapped or dropped field changes the memcmp at the end.
  DWORD* fields = &written.IsAppMax;
  for (size_t i = 0; i < sizeof written / sizeof(DWORD); ++i) fields[i] = static_cast<DWORD>(100 + i);
  // The three normalised fields are set back into their kept ranges. Otherwise the read rules
  // would change them (100 in IsAppMax would read back as 1), and the whole-record compare would
  // fail.
  written.IsAppMax = 0;
  written.IsPktWndMax = 1;
  written.PktViewMode = 1;
  WriteWindowSettings(written);
  // A single raw 32-bit read shows the write stores each field under its own name in the store.
  EXPECT_EQ(zv::settings::ReadDword(kZelvoranSettingsKey, "PktHexWnd_Width"), written.PktHexWnd_Width);
  ZV_WINDOW_LAYOUT read{};
  ReadWindowSettings(read);
  EXPECT_EQ(0, std::memcmp(&read, &written, sizeof read));
}

class AnalysisWindowSettingsTest : public AnalysisWindowTest {};

TEST_F(AnalysisWindowSettingsTest, TheWindowTakesItsPlaceAndLayoutFromTheRecordAndGivesThemBack) {
  struct Case { DWORD mode; bool treeLeftOfGrid; bool treeBelowGrid; };
  // Mode 0 places the tree below the grid and mode 1 places it to the left. Mode 2 places it to
  // neither side, so the tree is on the right.
  for (Case c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}}) {
    ZV_WINDOW_LAYOUT& layout = WindowLayout();
    // WindowLayout() returns the shared record by reference, so clearing it here also clears
    // whatever the previous case's close wrote back.
    layout = ZV_WINDOW_LAYOUT{};
    layout.IsPktWndMax = 0;
    layout.PktWnd_Left = 20;
    layout.PktWnd_Top = 30;
    layout.PktWnd_Width = 900;
    layout.PktWnd_Height = 700;
    layout.PktViewMode = c.mode;
    layout.PktDecodeWnd_Width = 260;
    layout.PktListWnd_Height = 150;
    layout.PktHexWnd_Height = 120;
    TZVDataAnalystForm* window = OpenWindow();
    // The events let the frame take its geometry and let the splitters settle before the sizes are
    // measured.
    ProcessEvents(50);
    QWidget* frame = window->parentWidget();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), QRect(20, 30, 900, 700));
    auto* grid = Find<QTableView>(window, "DataStringGrid");
    auto* tree = Find<QTreeWidget>(window, "DataTreeView");
    auto* hex = Find<THexEditor>(window, "DataHexEditor");
    const QPoint gridAt = grid->mapTo(window, QPoint(0, 0));
    const QPoint treeAt = tree->mapTo(window, QPoint(0, 0));
    EXPECT_EQ(window->CurrentViewMode(), static_cast<int>(c.mode));
    EXPECT_EQ(treeAt.x() < gridAt.x(), c.treeLeftOfGrid) << c.mode;
    EXPECT_EQ(treeAt.y() > gridAt.y(), c.treeBelowGrid) << c.mode;
    EXPECT_EQ(grid->height(), 150) << c.mode;
    // Mode 0 stacks the panes vertically, so the hex height is the size that applies. In modes 1
    // and 2 the tree sits beside the grid, so its width is the one that must equal the decode
    // width.
    if (c.mode == 0) {
      EXPECT_EQ(hex->height(), 120);
    } else {
      EXPECT_EQ(tree->width(), 260) << c.mode;
    }

    // Closing writes the window's state back into the same record that `layout` refers to, which
    // the checks below read.
    frame->close();
    ProcessEvents();
    EXPECT_EQ(layout.IsPktWndMax, 0u);
    EXPECT_EQ(layout.PktWnd_Width, 900u);
    EXPECT_EQ(layout.PktViewMode, c.mode);
    EXPECT_EQ(layout.PktListWnd_Height, 150u);
  }
}

TEST_F(AnalysisWindowSettingsTest, ALayoutButtonRearrangesThePanesAndIsRemembered) {
  TZVDataAnalystForm* window = OpenWindow();
  EXPECT_TRUE(window->parentWidget()->isMaximized());
  QTest::mouseClick(Find<QToolButton>(window, "RightLeftButton"), Qt::LeftButton);
  ProcessEvents(20);
  EXPECT_EQ(window->CurrentViewMode(), TZVDataAnalystForm::TreeRight);
  auto* tree = Find<QTreeWidget>(window, "DataTreeView");
  auto* grid = Find<QTableView>(window, "DataStringGrid");
  EXPECT_GT(tree->mapTo(window, QPoint(0, 0)).x(), grid->mapTo(window, QPoint(0, 0)).x());
  EXPECT_TRUE(Find<QToolButton>(window, "RightLeftButton")->isChecked());
  EXPECT_FALSE(Find<QToolButton>(window, "TopDownBtn")->isChecked());
  window->parentWidget()->close();
  ProcessEvents();
  EXPECT_EQ(WindowLayout().IsPktWndMax, 1u);
  // TreeRight is stored as view mode 2.
  EXPECT_EQ(WindowLayout().PktViewMode, 2u);
}

TEST_F(AnalysisWindowSettingsTest, TheTabStripOffersTheEightPagesBelowThem) {
  TZVDataAnalystForm* window = OpenWindow();
  auto* tabs = Find<QTabBar>(window, "TabSet1");
  const QStringList captions = {"Packet",         "General",       "Protocol Statistics",   "Mac Traffic Statistics",
                                "Mac Statistics", "IP Traffic Statistics", "IP Statistics", "Size Distribution"};
  ASSERT_EQ(tabs->count(), captions.size());
  for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabText(i), captions[i]);
  EXPECT_EQ(tabs->shape(), QTabBar::RoundedSouth);
  // A south-shaped strip lying lower than the packet page means the tabs sit below the pages.
  EXPECT_GT(tabs->mapTo(window, QPoint(0, 0)).y(), Find<QWidget>(window, "PacketPage")->mapTo(window, QPoint(0, 0)).y());
  auto* pages = Find<QStackedWidget>(window, "PageControl");
  // Index 4 is "Mac Statistics", so the stack must follow the tab bar to the matching page.
  tabs->setCurrentIndex(4);
  EXPECT_EQ(pages->currentWidget()->objectName(), "MacStatisticsPage");
  tabs->setCurrentIndex(0);
  EXPECT_EQ(pages->currentWidget()->objectName(), "PacketPage");
}

}  // namespace
}  // namespace zv::test

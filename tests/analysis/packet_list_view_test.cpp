// How the packet list shows its packets: the Time column in the chosen format, Auto
// Scroll following the newest packet of a live list until the user scrolls up, and the
// columns fitted to their texts or taken from the widths the user chose before.
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "analysis/packet_list/packet_list_columns.h"
#include "analysis/packet_list_model.h"
#include "analysis/packet_list/packet_list_preferences.h"
#include "engine/core/settings_keys.h"
#include "platform/settings_store.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"

namespace zv::test {
namespace {

using Column = PacketListModel::Column;
// File times tick in 100-nanosecond units, so 10,000 ticks make one millisecond.
constexpr uint64_t kOneMillisecond = 10'000;

class PacketListViewTest : public AnalysisWindowTest {
 protected:
  // The stored widths are removed before and after each test so widths written by one test cannot
  // change the fitting checked by another.
  PacketListViewTest() { zv::settings::DeleteValue(kZelvoranSettingsKey, PacketListColumns::kStoredWidthsValue); }
  ~PacketListViewTest() override {
    // The preferences object is one instance for the whole process, so the format and Auto Scroll
    // are put back to Absolute and off after each test.
    PacketListPreferences::Instance().SetFormat(TimeFormat::Absolute);
    PacketListPreferences::Instance().SetAutoScroll(false);
    zv::settings::DeleteValue(kZelvoranSettingsKey, PacketListColumns::kStoredWidthsValue);
  }
  QTableView* Grid(TZVDataAnalystForm* window) { return Find<QTableView>(window, "DataStringGrid"); }
  // Each packet gets its own capture time, so row n shows times[n].
  void DeliverAt(TZVDataAnalystForm* window, const std::vector<uint64_t>& times) {
    for (uint64_t time : times) {
      ZV_CATPURE_DATA_PACKET* packet = MakePacket(ProbeFrame(kPlainType, 60), time);
      window->OnCapturedPacket(packet);
      PsDereferencePacket(packet);
    }
    RunIntake(window);
  }
  void DeliverMany(TZVDataAnalystForm* window, int count) {
    Deliver(window, std::vector<std::vector<uint8_t>>(static_cast<size_t>(count), ProbeFrame(kPlainType, 60)));
  }
  // The last row counts as in view only when there is something to scroll; with a maximum of 0 the
  // check fails, so a list too short to scroll cannot pass.
  bool LastRowInView(QTableView* grid) {
    const QScrollBar* bar = grid->verticalScrollBar();
    return bar->value() == bar->maximum() && bar->maximum() > 0;
  }
};

TEST_F(PacketListViewTest, TheTimeColumnShowsTheChosenFormatAndTheChoiceIsKept) {
  TZVDataAnalystForm* window = OpenWindow();
  // The times are t0, t0 + 1.5 s, t0 + 1.501 s plus 7 ticks, and t0 + 1 s, so the last packet is
  // earlier than the one before it.
  DeliverAt(window, {kSampleTime, kSampleTime + 1500 * kOneMillisecond, kSampleTime + 1501 * kOneMillisecond + 7,
                     kSampleTime + 1000 * kOneMillisecond});
  struct Case { TimeFormat format; std::vector<QString> texts; DWORD stored; };
  // Relative times show seconds to six places: 1.5010007 s shows as 1.501001, and since-previous
  // takes the difference to the row above, 1.0 - 1.5010007 giving -0.501001 for the last row. The
  // stored number is 1, 2 or 0 by format.
  const Case cases[] = {
      {TimeFormat::SinceFirstPacket, {"0.000000", "1.500000", "1.501001", "1.000000"}, 1},
      {TimeFormat::SincePreviousPacket, {"0.000000", "1.500000", "0.001001", "-0.501001"}, 2},
      {TimeFormat::Absolute,
       {"2024-05-06 07:08:09.123", "2024-05-06 07:08:10.623", "2024-05-06 07:08:10.624", "2024-05-06 07:08:10.123"},
       0},
  };
  for (const Case& c : cases) {
    int repaints = 0;
    QObject::connect(Grid(window)->model(), &QAbstractItemModel::dataChanged, window,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                       repaints += from.column() <= Column::TimeColumn && to.column() >= Column::TimeColumn;
                     });
    // Setting the format must both tell the view about the Time cells and write the choice under
    // "PktTimeFormat".
    PacketListPreferences::Instance().SetFormat(c.format);
    EXPECT_GE(repaints, 1) << "the shown rows are told";
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Cell(window, row, Column::TimeColumn), c.texts[row]) << row;
    EXPECT_EQ(zv::settings::ReadDword(kZelvoranSettingsKey, "PktTimeFormat"), c.stored);
  }
}

TEST_F(PacketListViewTest, AutoScrollKeepsTheNewestPacketOfALiveListInViewUntilTheUserScrollsUp) {
  TZVDataAnalystForm* window = OpenWindow();
  // Auto Scroll applies to a live list, so live capture is started first and stopped at the end.
  ASSERT_TRUE(window->StartLiveCapture());
  QTableView* grid = Grid(window);
  PacketListPreferences::Instance().SetAutoScroll(true);
  DeliverMany(window, 200);
  EXPECT_TRUE(LastRowInView(grid));
  DeliverMany(window, 50);
  EXPECT_TRUE(LastRowInView(grid));

  // A page-up action on the scroll bar is taken as the user scrolling up: it turns Auto Scroll off
  // and stores 0 under "PktAutoScroll".
  grid->verticalScrollBar()->triggerAction(QScrollBar::SliderPageStepSub);  // the user scrolls up
  const int lookedAt = grid->verticalScrollBar()->value();
  EXPECT_FALSE(PacketListPreferences::Instance().AutoScroll());
  EXPECT_EQ(zv::settings::ReadDword(kZelvoranSettingsKey, "PktAutoScroll"), 0u);
  DeliverMany(window, 50);
  // With Auto Scroll off, later packets leave the position where the user put it.
  EXPECT_EQ(grid->verticalScrollBar()->value(), lookedAt);
  window->StopLiveCapture();
}

TEST_F(PacketListViewTest, AutoScrollLeavesAListReadFromAFileWhereItIs) {
  // Auto Scroll is on before the window opens, yet a list without live capture stays at the top
  // and the setting stays on.
  PacketListPreferences::Instance().SetAutoScroll(true);
  TZVDataAnalystForm* window = OpenWindow();
  DeliverMany(window, 200);
  EXPECT_EQ(Grid(window)->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(PacketListPreferences::Instance().AutoScroll());
}

TEST_F(PacketListViewTest, ColumnsAreFittedToTheFirstRowsAndTheSummaryTakesTheRest) {
  TZVDataAnalystForm* window = OpenWindow();
  QTableView* grid = Grid(window);
  DeliverMany(window, 3);
  const QFontMetrics metrics(grid->font());
  // Each fitted column is at least as wide as both its header and its first row's text.
  for (int column : {Column::IdColumn, Column::TimeColumn, Column::ProtocolColumn, Column::LengthColumn}) {
    const QString header = grid->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(Cell(window, 0, column))) << column;
    EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(header)) << column;
  }
  int total = 0;
  for (int column = 0; column < Column::ColumnCount; ++column) total += grid->columnWidth(column);
  // The columns together fill the viewport, the summary taking the space the others leave.
  EXPECT_GE(total, grid->viewport()->width()) << "no space left empty";
  // Fitting writes nothing to the settings; only widths the user sets are stored.
  EXPECT_FALSE(zv::settings::ReadString(kZelvoranSettingsKey, PacketListColumns::kStoredWidthsValue).has_value());
}

TEST_F(PacketListViewTest, WidthsTheUserChoseAreKeptForNewLists) {
  TZVDataAnalystForm* first = OpenWindow();
  DeliverMany(first, 3);
  // The first window is closed and pending events run before the second window opens and reads the
  // stored widths.
  Grid(first)->horizontalHeader()->resizeSection(Column::SummaryColumn, 321);  // as a drag of the header does
  first->parentWidget()->close();
  ProcessEvents();

  TZVDataAnalystForm* second = OpenWindow();
  DeliverMany(second, 3);
  EXPECT_EQ(Grid(second)->columnWidth(Column::SummaryColumn), 321);

  // A stored value that does not parse as widths is ignored and the columns are fitted again, so
  // neither 2 nor 1 appears.
  zv::settings::WriteString(kZelvoranSettingsKey, PacketListColumns::kStoredWidthsValue, "1,2,x");  // not ours
  TZVDataAnalystForm* third = OpenWindow();
  DeliverMany(third, 3);
  EXPECT_GT(Grid(third)->columnWidth(Column::SummaryColumn), 2);
  EXPECT_NE(Grid(third)->columnWidth(Column::IdColumn), 1);
}

}  // namespace
}  // namespace zv::test

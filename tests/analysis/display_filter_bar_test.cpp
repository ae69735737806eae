// The display filter bar and the filtered packet list: validity colours while typing,
// Enter and Apply, Clear, the remembered filters, packets arriving while a filter is on,
// "Displayed: N of M", the selection kept through a filter, and Go to Packet with a
// filter on.
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "analysis/display_filter/display_filter_bar.h"
#include "analysis/packet_list_model.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"

namespace zv::test {
namespace {

// Packets 8, 58, 108 and 158 carry a payload; the lengths run 60..64.
std::vector<std::vector<uint8_t>> SampleFrames(int count, int first = 0) {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = first; i < first + count; ++i) {
    // i is zero-based while packet numbers start at 1, so i = 4 (length 60 + 4 = 64) is packet 5;
    // this is why a length of 64 picks packets 5, 10, 15 and 20. The byte argument wraps past 255,
    // so i = 300 gives 44.
    frames.push_back(ProbeFrame(i % 50 == 7 ? kPayloadType : kPlainType, 60 + i % 5, static_cast<uint8_t>(i)));
  }
  return frames;
}

// Each test starts from a window already holding 200 packets, so "Displayed: 200 of 200" is the
// unfiltered state.
class DisplayFilterBarTest : public AnalysisWindowTest {
 protected:
  void SetUp() override {
    window_ = OpenWindow();
    Deliver(window_, SampleFrames(200));
    grid_ = Find<QTableView>(window_, "DataStringGrid");
    combo_ = Find<QComboBox>(window_, "DisplayFilterCombo");
  }
  // Types the filter as the user does and presses Enter.
  void Enter(const QString& text) {
    // Clearing first keeps keyClicks from appending to the previous filter text.
    combo_->lineEdit()->clear();
    QTest::keyClicks(combo_->lineEdit(), text);
    PressKey(combo_->lineEdit(), Qt::Key_Return);
  }
  // The Base role is the line edit's background, the colour the bar sets to show whether the text
  // compiles.
  QColor Background() const { return combo_->lineEdit()->palette().color(QPalette::Base); }
  QStringList Ids() {
    QStringList ids;
    // Only rows that pass the filter are in the model, so this lists the visible packets' numbers
    // in display order.
    for (int row = 0; row < grid_->model()->rowCount(); ++row) ids << Cell(window_, row, PacketListModel::IdColumn);
    return ids;
  }
  QString Displayed() { return Find<QLabel>(window_, "DisplayedLabel")->text(); }

  TZVDataAnalystForm* window_ = nullptr;
  QTableView* grid_ = nullptr;
  QComboBox* combo_ = nullptr;
};

TEST_F(DisplayFilterBarTest, TheBoxTurnsGreenForAFilterThatCompilesAndRedWithTheErrorForOneThatDoesNot) {
  const QColor plain = Background();
  struct Case { const char* text; QRgb background; const char* tooltip; };
  const Case cases[] = {
      {"payload", TDisplayFilterBar::kValidBackground, ""},
      {"frame.len >= 62 && !payload", TDisplayFilterBar::kValidBackground, ""},
      {"frame.len >", TDisplayFilterBar::kInvalidBackground, "character 12: expected"},
      {"no.such.field == 1", TDisplayFilterBar::kInvalidBackground, "character 1:"},
  };
  // Text is typed without Enter: the colour and tooltip must follow each edit, before anything is
  // applied.
  for (const Case& c : cases) {
    combo_->lineEdit()->clear();
    QTest::keyClicks(combo_->lineEdit(), c.text);
    EXPECT_EQ(Background().rgba(), c.background) << c.text;
    const QString tooltip = combo_->lineEdit()->toolTip();
    // An empty tooltip string in a case marks a valid filter, whose tooltip must be empty;
    // otherwise the tooltip must begin with the error's character position.
    EXPECT_TRUE(*c.tooltip == 0 ? tooltip.isEmpty() : tooltip.startsWith(c.tooltip)) << c.text << ": " << tooltip.toStdString();
  }
  combo_->lineEdit()->clear();
  EXPECT_EQ(Background(), plain) << "an empty box has the usual colour";
}

TEST_F(DisplayFilterBarTest, EnterAppliesTheFilterAndClearShowsEveryPacketAgainWithUnchangedNumbers) {
  EXPECT_EQ(Displayed(), "Displayed: 200 of 200");
  Enter("payload");
  EXPECT_EQ(Ids(), QStringList({"8", "58", "108", "158"}));
  EXPECT_EQ(Displayed(), "Displayed: 4 of 200");

  // Lengths are 60 + (n - 1) % 5 for packet n, so length 64 means n is a multiple of 5; the limit
  // of 20 leaves four packets.
  Enter("frame.len == 64 && frame.number <= 20");
  EXPECT_EQ(Ids(), QStringList({"5", "10", "15", "20"}));

  Enter("frame.len ==");  // refused: the list stays as it was
  EXPECT_EQ(Ids(), QStringList({"5", "10", "15", "20"}));

  // Clear must empty the box and bring back all 200 rows; packet 200 back on row 199 shows the
  // numbers did not shift.
  Find<QToolButton>(window_, "ClearFilterBtn")->click();
  ProcessEvents();
  EXPECT_EQ(combo_->currentText(), "");
  EXPECT_EQ(grid_->model()->rowCount(), 200);
  EXPECT_EQ(Cell(window_, 199, PacketListModel::IdColumn), "200");
  EXPECT_EQ(Displayed(), "Displayed: 200 of 200");

  // The text is set directly and applied with the Apply button, so applying does not depend on
  // Enter.
  combo_->setEditText("frame.number == 3");
  Find<QToolButton>(window_, "ApplyFilterBtn")->click();
  ProcessEvents();
  EXPECT_EQ(Ids(), QStringList({"3"}));
}

TEST_F(DisplayFilterBarTest, AppliedFiltersAreRememberedNewestFirstForTheNextWindow) {
  // Entering "frame.number == 1" a second time moves it ahead of "payload" rather than adding a
  // second entry.
  Enter("frame.number == 1");
  Enter("payload");
  Enter("frame.number == 1");
  // The history is read in a new window, so it must outlive the window that applied the filters.
  TZVDataAnalystForm* next = OpenWindow();
  auto* combo = Find<QComboBox>(next, "DisplayFilterCombo");
  ASSERT_GE(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "frame.number == 1");
  EXPECT_EQ(combo->itemText(1), "payload");
  EXPECT_EQ(combo->findText("frame.number == 1"), 0) << "each filter once";
  EXPECT_EQ(combo->currentText(), "") << "a new window starts unfiltered";
}

TEST_F(DisplayFilterBarTest, PacketsArrivingWhileAFilterIsOnAreFilteredAsTheyCome) {
  Enter("payload");
  Deliver(window_, SampleFrames(100, 200));  // packets 201-300: payloads at 208 and 258
  EXPECT_EQ(Ids(), QStringList({"8", "58", "108", "158", "208", "258"}));
  // The total counts every delivered packet, while the shown count counts only those passing the
  // filter.
  EXPECT_EQ(Displayed(), "Displayed: 6 of 300");
  // An empty filter removes filtering, so all 300 rows return.
  Enter("");
  EXPECT_EQ(grid_->model()->rowCount(), 300);
}

TEST_F(DisplayFilterBarTest, TheSelectedPacketStaysSelectedWhenTheFilterKeepsIt) {
  grid_->selectRow(57);  // packet 58
  Enter("payload");
  // Packet 58 is the second payload packet, after 8, so it sits on row 1 of the filtered list.
  EXPECT_EQ(grid_->currentIndex().row(), 1);
  // SelectedPacket gives the zero-based index in the whole capture, not the filtered row.
  EXPECT_EQ(window_->SelectedPacket(), 57);
  Enter("");
  EXPECT_EQ(grid_->currentIndex().row(), 57);
}

TEST_F(DisplayFilterBarTest, GoToPacketFindsThePacketByItsNumberAndSaysWhenTheFilterHidesIt) {
  Enter("payload");
  // Each call arms the next Go to Packet dialog; its maximum stays at 200, the full packet count,
  // even though only four rows are visible.
  auto answer = [](int number) {
    OnNextModalDialog("GoToPacketDialog", [number](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      EXPECT_EQ(input->intMaximum(), 200);
      input->setIntValue(number);
      input->accept();
    });
  };
  answer(108);
  PressKey(grid_, Qt::Key_G, Qt::ControlModifier);
  // Packet 108 is the third payload packet, so it lands on filtered row 2.
  EXPECT_EQ(grid_->currentIndex().row(), 2);
  MessageRecorder messages;
  answer(5);
  PressKey(grid_, Qt::Key_G, Qt::ControlModifier);
  // Packet 5 carries no payload, so the filter hides it; the window reports this and the selection
  // stays on row 2.
  EXPECT_TRUE(messages.Contains("Go to Packet", "Packet 5 is hidden by the display filter."));
  EXPECT_EQ(grid_->currentIndex().row(), 2);
}

TEST_F(DisplayFilterBarTest, ANewFilterReplacesOneStillRunning) {
  // Packets 201 to 5200 make the first filter slow enough to still be running when the second one
  // is applied.
  Deliver(window_, SampleFrames(5000, 200));
  combo_->setEditText("frame.number > 5000");
  Find<QToolButton>(window_, "ApplyFilterBtn")->click();  // its first slice ran
  combo_->setEditText("payload && frame.number < 100");
  Find<QToolButton>(window_, "ApplyFilterBtn")->click();
  // Waits, for at most 1000 rounds, while the progress widget is visible.
  for (int i = 0; i < 1000 && Find<QWidget>(window_, "FilterProgress")->isVisible(); ++i) ProcessEvents(5);
  // Only 8 and 58 are payload packets below 100; a result from the first filter would list packets
  // above 5000.
  EXPECT_EQ(Ids(), QStringList({"8", "58"}));
  EXPECT_EQ(Displayed(), "Displayed: 2 of 5200");
}

}  // namespace
}  // namespace zv::test

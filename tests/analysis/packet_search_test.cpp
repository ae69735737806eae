// Packet search in the analysis window through the find dialog, "Search Next" and F3: the
// dialog shows and stores the program's find state, matches are selected and scrolled to
// the top, a search without a match says so, and the directions start where they should.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "analysis/data_string_grid.h"
#include "analysis/packet_list_model.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/find_state.h"

namespace zv::test {
namespace {

// Layout of the list: markers at 5 and 40, payload-type summaries at 7 and 50, and one packet at 3
// whose summary fails.
constexpr int kPacketCount = 60;
constexpr int kFirstMarked = 5;    // frames ending in DE AD BE EF
constexpr int kSecondMarked = 40;
constexpr int kFirstPayload = 7;   // summaries "Probe type 0xBEEF"
constexpr int kSecondPayload = 50;
constexpr int kUnsummarisable = 3;

// Builds the frame for a list position: every frame is 20 bytes with the index as seed, chosen
// positions switch to the payload or failing type, and the marked ones get the marker in their
// last four bytes.
std::vector<uint8_t> ListFrame(int index) {
  unsigned type = kPlainType;
  if (index == kFirstPayload || index == kSecondPayload) type = kPayloadType;
  if (index == kUnsummarisable) type = kUnsummarisableType;
  std::vector<uint8_t> frame = ProbeFrame(type, 20, static_cast<uint8_t>(index));
  if (index == kFirstMarked || index == kSecondMarked) {
    const uint8_t marker[] = {0xDE, 0xAD, 0xBE, 0xEF};
    // Writes over the last four bytes, so the frame length stays 20.
    std::copy(std::begin(marker), std::end(marker), frame.end() - 4);
  }
  return frame;
}

// One search as the dialog takes it; kind and direction are object names of the radio buttons to
// click, and the defaults give a downward summary search without match case.
struct Search {
  QString text;
  const char* kind = "SummaryTextRadio";
  const char* direction = "DownRadio";
  bool matchCase = false;
};

class PacketSearchTest : public AnalysisWindowTest {
 protected:
  // Every test starts from one window holding the 60 packets, with nothing selected.
  PacketSearchTest() {
    window_ = OpenWindow();
    std::vector<std::vector<uint8_t>> frames;
    for (int index = 0; index < kPacketCount; ++index) frames.push_back(ListFrame(index));
    Deliver(window_, frames);
    grid_ = Find<TDataStringGrid>(window_, "DataStringGrid");
  }

  // Fills in the find dialog and confirms it; the window then searches.
  void SearchWith(const Search& search) {
    // The handler is registered before the Find button is clicked, because the dialog runs modally
    // and can only be acted on from inside the handler.
    OnNextModalDialog("TZVFindForm", [search](QWidget* dialog) {
      Find<QComboBox>(dialog, "TextComboBox")->setEditText(search.text);
      Find<QRadioButton>(dialog, search.kind)->click();
      Find<QRadioButton>(dialog, search.direction)->click();
      Find<QCheckBox>(dialog, "MatchCaseCheckBox")->setChecked(search.matchCase);
      Find<QPushButton>(dialog, "OKBtn")->click();
    });
    Find<QToolButton>(window_, "FindBtn")->click();
  }
  // F3 repeats the last search; it is sent to the grid as a key press.
  void PressF3() { PressKey(grid_, Qt::Key_F3); }
  int CurrentRow() const { return grid_->currentIndex().row(); }
  void Select(int row) { grid_->selectRow(row); }
  // How often a search has said it found nothing.
  size_t NoMatchMessages() const {
    // Counts only the message with this caption and text, so other messages do not change the
    // count.
    return static_cast<size_t>(std::count_if(messages_.Messages().begin(), messages_.Messages().end(), [](auto& m) {
      return m.caption == "Search" && m.text == "No match text or data hex!";
    }));
  }
  bool ItemEnabled(TZVDataAnalystForm* window, const char* item) {
    auto* popup = Find<QMenu>(window, "DataPopupMenu");
    // The menu sets its items' enabled states when about to show, so the signal is invoked by hand
    // before an item is read.
    QMetaObject::invokeMethod(popup, "aboutToShow");
    return Find<QAction>(popup, item)->isEnabled();
  }

  TZVDataAnalystForm* window_;
  TDataStringGrid* grid_;
  MessageRecorder messages_;
};

TEST_F(PacketSearchTest, TheDialogShowsTheStoredSettingsAndStoresItsOwnOnOk) {
  // Two stored requests give the dialog a history of two texts, the last one current, with data
  // hex, up and match case.
  ASSERT_EQ(ApplyFindRequest(FindInfo(), {"first", kFindSummaryText, kFindDown, false}), PS_SUCCESS);
  ASSERT_EQ(ApplyFindRequest(FindInfo(), {"aa bb", kFindDataHex, kFindUp, true}), PS_SUCCESS);
  OnNextModalDialog("TZVFindForm", [](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Find");
    EXPECT_EQ(Find<QLabel>(dialog, "SearchTextLabel")->text(), "Search Text:   (Data Hex samples: FF 01 0A 0C)");
    EXPECT_EQ(Find<QGroupBox>(dialog, "SearchFromGroup")->title(), "Search From: ");
    auto* text = Find<QComboBox>(dialog, "TextComboBox");
    ASSERT_EQ(text->count(), 2);
    EXPECT_EQ(text->itemText(0), "first");
    EXPECT_EQ(text->currentText(), "aa bb");
    EXPECT_TRUE(Find<QRadioButton>(dialog, "DataHexRadio")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(dialog, "UpRadio")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(dialog, "MatchCaseCheckBox")->isChecked());
    auto* ok = Find<QPushButton>(dialog, "OKBtn");
    EXPECT_TRUE(ok->isEnabled());
    text->setEditText("");
    EXPECT_FALSE(ok->isEnabled()) << "an empty text cannot be confirmed";
    // The edit takes at most 1000 characters; 1200 are cut to 1000.
    text->setEditText(QString(1200, 'x'));
    EXPECT_EQ(text->currentText().size(), 1000);
    text->setEditText("first");
    Find<QRadioButton>(dialog, "DataAsciiRadio")->click();
    Find<QRadioButton>(dialog, "AllRadio")->click();
    Find<QCheckBox>(dialog, "MatchCaseCheckBox")->setChecked(false);
    ok->click();
  });
  Find<QToolButton>(window_, "FindBtn")->click();

  const FIND_INFO_BLOCK& info = FindInfo();
  // "first" was searched again, yet it stays once and in its first place in the history, and
  // becomes the current text.
  EXPECT_EQ(info.History, (std::vector<std::string>{"first", "aa bb"})) << "a text searched again is kept once";
  EXPECT_EQ(CurrentFindText(info), "first");
  EXPECT_EQ(info.Kind, kFindDataAscii);
  EXPECT_EQ(info.Direction, kFindAll);
  EXPECT_EQ(info.MatchCase, 0);
}

TEST_F(PacketSearchTest, AHexTextWithoutNumbersIsRefusedAndTheDialogStaysOpen) {
  bool stayedOpen = false;
  // A data hex text of only spaces has no numbers; OK shows an error and leaves the dialog open,
  // so Cancel is needed to close it.
  OnNextModalDialog("TZVFindForm", [&](QWidget* dialog) {
    Find<QComboBox>(dialog, "TextComboBox")->setEditText("   ");
    Find<QRadioButton>(dialog, "DataHexRadio")->click();
    Find<QPushButton>(dialog, "OKBtn")->click();
    stayedOpen = dialog->isVisible();
    Find<QPushButton>(dialog, "CancelBtn")->click();
  });
  Find<QToolButton>(window_, "FindBtn")->click();

  EXPECT_TRUE(stayedOpen);
  // Only the error was recorded, so Cancel started no search and left no current text for Search
  // Next.
  ASSERT_EQ(messages_.Messages().size(), 1u) << "no search after Cancel";
  EXPECT_TRUE(messages_.Contains("ERROR", "No input hex value!"));
  EXPECT_FALSE(HasCurrentText(FindInfo()));
  EXPECT_FALSE(ItemEnabled(window_, "SearchNext1"));
}

TEST_F(PacketSearchTest, AHexMatchIsSelectedAndScrolledToTheTopThenF3FindsNothingLater) {
  // From row 10 a downward search starts below it, so the marker at 5 is passed over and 40 is
  // found.
  Select(10);
  ASSERT_EQ(grid_->TopRow(), 0);
  // Keeps the match at 40 below the first screen, so the scroll to it can be seen.
  ASSERT_LT(grid_->VisibleRowCount(), kSecondMarked - 10) << "the second match lies below the view";
  SearchWith({"de ad be ef", "DataHexRadio"});
  EXPECT_EQ(CurrentRow(), kSecondMarked);
  EXPECT_EQ(window_->SelectedPacket(), kSecondMarked) << "the match is shown in the tree and hex view";
  EXPECT_EQ(grid_->TopRow(), kSecondMarked);
  EXPECT_TRUE(messages_.Messages().empty());

  // There is no marker after 40: F3 keeps the selection and reports no match once.
  PressF3();
  EXPECT_EQ(CurrentRow(), kSecondMarked);
  EXPECT_EQ(NoMatchMessages(), 1u);
}

TEST_F(PacketSearchTest, UpStartsBelowTheSelectedRowAndScrollsAMatchAboveTheViewToTheTop) {
  // With no selection an upward search starts at the first packet and finds nothing above it.
  SearchWith({"DE AD BE EF", "DataHexRadio", "UpRadio"});  // nothing selected: from the first packet up
  EXPECT_EQ(NoMatchMessages(), 1u);

  // From row 4 the upward search starts one row below, at 5, which matches at once.
  Select(kFirstMarked - 1);
  PressF3();
  EXPECT_EQ(CurrentRow(), kFirstMarked) << "the packet below the selected one is examined first";

  // From row 38 the search starts at 39 and goes up, so 40 is never examined and 5 is found; 5
  // lies above the view and is scrolled to the top.
  Select(kSecondMarked - 2);
  const int topBefore = grid_->TopRow();
  ASSERT_GT(topBefore, kFirstMarked);
  PressF3();
  EXPECT_EQ(CurrentRow(), kFirstMarked);
  EXPECT_EQ(grid_->TopRow(), kFirstMarked);
}

TEST_F(PacketSearchTest, AllStartsEverySearchAtTheFirstPacket) {
  Select(30);
  SearchWith({"deadbeef de ad be ef", "DataHexRadio", "AllRadio"});  // "deadbeef" is one number: EF
  EXPECT_EQ(NoMatchMessages(), 1u) << "EF DE AD BE EF is in no frame";

  // All ignores the selection: it finds 5, and F3 from row 30 finds 5 again with no further
  // no-match message.
  SearchWith({"de ad be ef", "DataHexRadio", "AllRadio"});
  EXPECT_EQ(CurrentRow(), kFirstMarked);
  Select(30);
  PressF3();
  EXPECT_EQ(CurrentRow(), kFirstMarked);
  EXPECT_EQ(NoMatchMessages(), 1u);
}

TEST_F(PacketSearchTest, SummarySearchesFillRowsOutOfViewAndSkipPacketsWithoutSummary) {
  SearchWith({"PROBE TYPE 0XBEEF"});  // down from the packet after the (absent) selection
  EXPECT_EQ(CurrentRow(), kFirstPayload);
  // Row 50 was never drawn, so the search itself must have its summary filled to compare it.
  ASSERT_LT(grid_->VisibleRowCount(), kSecondPayload) << "the second match was never shown";
  PressF3();
  EXPECT_EQ(CurrentRow(), kSecondPayload) << "down after a match finds the next later one";
  EXPECT_EQ(Cell(window_, kSecondPayload, PacketListModel::SummaryColumn), "Probe type 0xBEEF");
  EXPECT_TRUE(messages_.Messages().empty());

  // The failed row shows "Unknown" in the grid, yet a summary search for that text finds nothing.
  EXPECT_EQ(Cell(window_, kUnsummarisable, PacketListModel::SummaryColumn), "Unknown");
  SearchWith({"unknown", "SummaryTextRadio", "AllRadio"});
  EXPECT_EQ(NoMatchMessages(), 1u) << "the stand-in text is not a summary";

  // The fourth field sets match case; the lower-case text then matches no summary.
  SearchWith({"probe type 0xbeef", "SummaryTextRadio", "AllRadio", true});
  EXPECT_EQ(NoMatchMessages(), 2u) << "match case compares exactly";
}

TEST_F(PacketSearchTest, AsciiSearchesLookAtTheFrameBytes) {
  // A separate window with two frames: a 40-byte plain one and a 14-byte probe frame followed by
  // request text.
  TZVDataAnalystForm* other = OpenWindow();
  std::vector<uint8_t> request = ProbeFrame(kPlainType, 14);
  for (char c : std::string("GET /Index.HTML")) request.push_back(static_cast<uint8_t>(c));
  Deliver(other, {ProbeFrame(kPlainType, 40), request});
  // The fixture's window and grid are switched to the new window so the helpers act on it.
  window_ = other;
  grid_ = Find<TDataStringGrid>(other, "DataStringGrid");

  // An ASCII search ignores case by default and finds "Index.HTML" in row 1.
  SearchWith({"index.html", "DataAsciiRadio"});
  EXPECT_EQ(CurrentRow(), 1);
  EXPECT_EQ(NoMatchMessages(), 0u);
  SearchWith({"index.html", "DataAsciiRadio", "AllRadio", true});
  EXPECT_EQ(NoMatchMessages(), 1u);
}

TEST_F(PacketSearchTest, SearchNextNeedsATextAndPacketsAndUsesTheSearchOfAnyWindow) {
  EXPECT_TRUE(ItemEnabled(window_, "Search1"));
  // Search Next stays disabled until there is a search text, and F3 then does nothing.
  EXPECT_FALSE(ItemEnabled(window_, "SearchNext1"));
  Select(0);
  PressF3();
  EXPECT_EQ(CurrentRow(), 0) << "F3 without a search text does nothing";
  EXPECT_TRUE(messages_.Messages().empty());

  SearchWith({"de ad be ef", "DataHexRadio"});
  EXPECT_EQ(CurrentRow(), kFirstMarked);
  EXPECT_TRUE(ItemEnabled(window_, "SearchNext1"));

  // A window without packets disables both items even though a search text exists.
  TZVDataAnalystForm* empty = OpenWindow();
  EXPECT_FALSE(ItemEnabled(empty, "Search1"));
  EXPECT_FALSE(ItemEnabled(empty, "SearchNext1"));

  TZVDataAnalystForm* second = OpenWindow();
  // F3 in the second window uses the find state stored by the first window's search; from row 0 it
  // finds the marker in row 1.
  Deliver(second, {ListFrame(0), ListFrame(kFirstMarked)});
  auto* secondGrid = Find<TDataStringGrid>(second, "DataStringGrid");
  secondGrid->selectRow(0);
  PressKey(secondGrid, Qt::Key_F3);
  EXPECT_EQ(secondGrid->currentIndex().row(), 1) << "the last search of any window is repeated";
}

}  // namespace
}  // namespace zv::test

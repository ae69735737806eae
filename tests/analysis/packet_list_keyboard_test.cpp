// The analysis window's keyboard: save, export and find keys, the next and previous
// match, going to a packet by number, and moving through the list from anywhere in the
// window; the current row stays highlighted while the focus is elsewhere.
#include <QInputDialog>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "analysis/data_string_grid.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/find_state.h"
#include "widgets/hex_editor.h"

namespace zv::test {
namespace {

// Each test starts with 200 packets of 60 bytes seeded by their index. Indexes with i % 50 == 7,
// that is 7, 57, 107 and 157, are payload frames and the rest are plain.
class PacketListKeyboardTest : public AnalysisWindowTest {
 protected:
  void SetUp() override {
    window_ = OpenWindow();
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 200; ++i) frames.push_back(ProbeFrame(i % 50 == 7 ? kPayloadType : kPlainType, 60, uint8_t(i)));
    Deliver(window_, frames);
    grid_ = Find<QTableView>(window_, "DataStringGrid");
    tree_ = Find<QTreeWidget>(window_, "DataTreeView");
  }
  int CurrentRow() const { return grid_->currentIndex().row(); }
  // Treats the vertical scroll bar value as the top row and the viewport height divided by the
  // fixed row height as the number of visible rows, so a partly shown last row counts as out of
  // view. For example, 200 pixels with 20-pixel rows and top 190 covers rows 190 to 199.
  bool RowInView(int row) const {
    const int top = grid_->verticalScrollBar()->value();
    return row >= top && row < top + grid_->viewport()->height() / TDataStringGrid::kRowHeight;
  }

  TZVDataAnalystForm* window_ = nullptr;
  QTableView* grid_ = nullptr;
  QTreeWidget* tree_ = nullptr;
};

// Steps run in order, each from the row the last one left. Plain Home and End work with the grid
// focused, the Ctrl variants work from the tree too, and Ctrl+Up on the first row stays there.
TEST_F(PacketListKeyboardTest, KeysMoveThroughTheListFromAnywhereInTheWindow) {
  struct Step { QWidget* focus; int key; Qt::KeyboardModifiers modifiers; int row; };
  grid_->setFocus();
  const Step steps[] = {
      {grid_, Qt::Key_End, Qt::NoModifier, 199},        {grid_, Qt::Key_Home, Qt::NoModifier, 0},
      {tree_, Qt::Key_End, Qt::ControlModifier, 199},   {tree_, Qt::Key_Up, Qt::ControlModifier, 198},
      {tree_, Qt::Key_Home, Qt::ControlModifier, 0},    {tree_, Qt::Key_Down, Qt::ControlModifier, 1},
      {tree_, Qt::Key_Up, Qt::ControlModifier, 0},      {tree_, Qt::Key_Up, Qt::ControlModifier, 0},  // stays at the first
      {grid_, Qt::Key_Down, Qt::ControlModifier, 1},    {grid_, Qt::Key_End, Qt::ControlModifier, 199},
      {grid_, Qt::Key_Up, Qt::ControlModifier, 198},    {grid_, Qt::Key_Home, Qt::ControlModifier, 0},
  };
  for (const Step& step : steps) {
    PressKey(step.focus, step.key, step.modifiers);
    EXPECT_EQ(CurrentRow(), step.row) << "key " << step.key;
    // The list is unsorted here, so the packet index shown equals the row.
    EXPECT_EQ(window_->SelectedPacket(), step.row) << "the packet is shown";
    EXPECT_TRUE(grid_->selectionModel()->isRowSelected(step.row, QModelIndex()));
    EXPECT_TRUE(RowInView(step.row)) << "row " << step.row;
  }
}

// Plain End with the tree focused must not move the grid from row 5.
TEST_F(PacketListKeyboardTest, HomeAndEndInTheTreeStayInTheTree) {
  grid_->selectRow(5);
  PressKey(tree_, Qt::Key_End);
  EXPECT_EQ(CurrentRow(), 5);
}

// The dialog's maximum is the packet count, and numbers are one-based, so 150 lands on row 149.
// Cancelling the second dialog leaves the row where it was.
TEST_F(PacketListKeyboardTest, CtrlGGoesToThePacketOfThatNumber) {
  OnNextModalDialog("GoToPacketDialog", [](QWidget* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    EXPECT_EQ(input->intMaximum(), 200);
    input->setIntValue(150);
    input->accept();
  });
  PressKey(tree_, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(CurrentRow(), 149);
  EXPECT_TRUE(RowInView(149));

  OnNextModalDialog("GoToPacketDialog", [](QWidget* dialog) { qobject_cast<QInputDialog*>(dialog)->reject(); });
  PressKey(grid_, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(CurrentRow(), 149);
}

TEST_F(PacketListKeyboardTest, F3AndShiftF3FindTheNextAndThePreviousMatch) {
  // The find state is reset to its default first, then set to search summary texts downward for
  // 0xbeef.
  FindInfo() = FIND_INFO_BLOCK{};
  ASSERT_EQ(ApplyFindRequest(FindInfo(), FindRequest{"0xbeef", kFindSummaryText, kFindDown, false}), PS_SUCCESS);
  // The payload frames are packets 7, 57, 107 and 157.
  grid_->selectRow(60);
  struct Step { int key; Qt::KeyboardModifiers modifiers; int row; };
  // From row 60, F3 finds 107 then 157; Shift+F3 from 157 goes back to 107 then 57.
  for (Step step : {Step{Qt::Key_F3, Qt::NoModifier, 107}, Step{Qt::Key_F3, Qt::NoModifier, 157},
                    Step{Qt::Key_F3, Qt::ShiftModifier, 107}, Step{Qt::Key_F3, Qt::ShiftModifier, 57}}) {
    PressKey(tree_, step.key, step.modifiers);
    EXPECT_EQ(CurrentRow(), step.row);
  }
  MessageRecorder messages;
  // No payload packet lies before row 3, since the first is 7, so the backward search shows its
  // message and leaves the row alone.
  grid_->selectRow(3);
  PressKey(grid_, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_TRUE(messages.Contains("Search", "No match text or data hex!"));
  EXPECT_EQ(CurrentRow(), 3);
}

TEST_F(PacketListKeyboardTest, CtrlSCtrlEAndCtrlFOpenTheirDialogsAndFindStartsInItsTextBox) {
  struct Case { int key; const char* dialog; };
  for (Case c : {Case{Qt::Key_S, "SaveDataDialog"}, Case{Qt::Key_E, "ExportDialog"}, Case{Qt::Key_F, "TZVFindForm"}}) {
    bool shown = false;
    QString focused;  // where the focus is once the dialog is active: the control or its owner
    OnNextModalDialog(c.dialog, [&](QWidget* dialog) {
      shown = true;
      // The focus may sit on an unnamed child, in which case its parent's name is recorded
      // instead.
      if (QWidget* focus = dialog->focusWidget()) {
        focused = focus->objectName().isEmpty() ? focus->parent()->objectName() : focus->objectName();
      }
      // Rejecting closes each dialog, so the loop's next key press can open the next one.
      qobject_cast<QDialog*>(dialog)->reject();
    });
    PressKey(tree_, c.key, Qt::ControlModifier);
    EXPECT_TRUE(shown) << c.dialog;
    if (c.key == Qt::Key_F) {
      EXPECT_EQ(focused, "TextComboBox");
    }
  }
}

TEST_F(PacketListKeyboardTest, CtrlPageDownAndUpGoRoundThePages) {
  auto* tabs = Find<QTabBar>(window_, "TabSet1");
  // From page 0, Ctrl+PageDown goes to page 1. The two Ctrl+PageUp presses go to 0 and then wrap
  // to the last page, and the stacked pages follow the tab bar.
  PressKey(tree_, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 1);
  PressKey(window_, Qt::Key_PageUp, Qt::ControlModifier);
  PressKey(window_, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
  EXPECT_EQ(Find<QStackedWidget>(window_, "PageControl")->currentIndex(), tabs->count() - 1);
}

TEST_F(PacketListKeyboardTest, TheCurrentRowKeepsItsHighlightWhenTheFocusLeavesTheList) {
  // The inactive highlight colours must equal the active ones, so the selected row looks the same
  // while another widget has the focus.
  const QPalette colours = grid_->palette();
  EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::Highlight), colours.color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::HighlightedText),
            colours.color(QPalette::Active, QPalette::HighlightedText));
}

}  // namespace
}  // namespace zv::test

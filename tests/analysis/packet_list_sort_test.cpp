// Sorting the packet list by a header click: numbers as numbers, times as times, texts as
// texts, a second click reverses, ID restores capture order; packet numbers and the
// selection stay with their packets, and rows added while sorted (new packets, a
// filter's matches) join in their places.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "analysis/packet_list_model.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"

namespace zv::test {
namespace {

using Column = PacketListModel::Column;

constexpr uint64_t kSecond = 10'000'000;

struct Sample {
  unsigned type;
  size_t length;
  int second;  // after kSampleTime
};

// Packets 1-6: lengths, types and times deliberately out of capture order.
const Sample kSamples[] = {
    {kPlainType, 70, 5}, {kPayloadType, 60, 1}, {kPlainType, 90, 3},
    {kPayloadType, 70, 2}, {kPlainType, 65, 4}, {kPlainType, 100, 0},
};

class PacketListSortTest : public AnalysisWindowTest {
 protected:
  void SetUp() override {
    window_ = OpenWindow();
    grid_ = Find<QTableView>(window_, "DataStringGrid");
    Add(std::begin(kSamples), std::end(kSamples));
  }
  void Add(const Sample* first, const Sample* last) {
    for (const Sample* sample = first; sample != last; ++sample) {
      ZV_CATPURE_DATA_PACKET* packet =
          MakePacket(ProbeFrame(sample->type, sample->length), kSampleTime + uint64_t(sample->second) * kSecond);
      window_->OnCapturedPacket(packet);
      PsDereferencePacket(packet);
    }
    RunIntake(window_);
  }
  // A click on the column's header, as the user makes it.
  void ClickHeader(int column) {
    QHeaderView* header = grid_->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    ProcessEvents();
  }
  QStringList Ids() {
    QStringList ids;
    for (int row = 0; row < grid_->model()->rowCount(); ++row) ids << Cell(window_, row, Column::IdColumn);
    return ids;
  }
  QString CurrentId() { return grid_->currentIndex().siblingAtColumn(Column::IdColumn).data().toString(); }

  TZVDataAnalystForm* window_ = nullptr;
  QTableView* grid_ = nullptr;
};

TEST_F(PacketListSortTest, AHeaderClickSortsByItsColumnAndASecondClickReverses) {
  struct Step { int column; QStringList ids; };
  const Step steps[] = {
      {Column::LengthColumn, {"2", "5", "1", "4", "3", "6"}},  // 60 65 70 70 90 100: equal lengths in capture order
      {Column::LengthColumn, {"6", "3", "4", "1", "5", "2"}},
      {Column::TimeColumn, {"6", "2", "4", "3", "5", "1"}},
      {Column::TimeColumn, {"1", "5", "3", "4", "2", "6"}},
      {Column::SummaryColumn, {"1", "3", "5", "6", "2", "4"}},  // "Probe type 0x0800" before "Probe type 0xBEEF"
      {Column::IdColumn, {"1", "2", "3", "4", "5", "6"}},       // capture order again
      {Column::IdColumn, {"6", "5", "4", "3", "2", "1"}},
  };
  for (const Step& step : steps) {
    ClickHeader(step.column);
    EXPECT_EQ(Ids(), step.ids) << "column " << step.column;
  }
  // Each row still shows its own packet's texts.
  for (int row = 0; row < 6; ++row) {
    const int number = Cell(window_, row, Column::IdColumn).toInt();
    EXPECT_EQ(Cell(window_, row, Column::LengthColumn).toULongLong(), kSamples[number - 1].length) << "packet " << number;
  }
}

TEST_F(PacketListSortTest, TheSelectionStaysOnItsPacketThroughSortsAndTheIdColumnRestoresCaptureOrder) {
  grid_->selectRow(2);  // packet 3
  ClickHeader(Column::LengthColumn);
  EXPECT_EQ(CurrentId(), "3");
  EXPECT_EQ(grid_->currentIndex().row(), 4);
  EXPECT_EQ(window_->SelectedPacket(), 2);
  EXPECT_EQ(grid_->selectionModel()->selectedRows().size(), 1);
  ClickHeader(Column::LengthColumn);
  EXPECT_EQ(CurrentId(), "3");
  ClickHeader(Column::IdColumn);
  EXPECT_EQ(grid_->currentIndex().row(), 2);
  EXPECT_EQ(Ids(), QStringList({"1", "2", "3", "4", "5", "6"}));
}

TEST_F(PacketListSortTest, RowsAddedWhileSortedJoinInTheirPlaces) {
  ClickHeader(Column::LengthColumn);
  const Sample more[] = {{kPlainType, 80, 6}, {kPayloadType, 62, 7}};
  Add(std::begin(more), std::end(more));
  EXPECT_EQ(Ids(), QStringList({"2", "8", "5", "1", "4", "7", "3", "6"}));

  auto* combo = Find<QComboBox>(window_, "DisplayFilterCombo");
  combo->setEditText("payload || frame.len >= 90");
  PressKey(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Ids(), QStringList({"2", "8", "4", "3", "6"}));
}

}  // namespace
}  // namespace zv::test

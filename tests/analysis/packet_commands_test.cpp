// Commands on the selected packet and the selected rows: saving the raw frame or its hex
// dump, the popup menus' enabled items, and dragging rows with the right mouse button.
#include <QDrag>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "analysis/packet_list_model.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/support/test_files.h"
#include "widgets/packet_drag_data.h"

namespace zv::test {
namespace {

// Each test starts with one window holding six packets: row i holds a frame of 20 + i bytes built
// with seed i, so row 2 is 22 bytes long.
class PacketCommandsTest : public AnalysisWindowTest {
 protected:
  PacketCommandsTest() {
    window_ = OpenWindow();
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t seed = 0; seed < 6; ++seed) frames.push_back(ProbeFrame(kPlainType, 20 + seed, seed));
    Deliver(window_, frames);
    grid_ = Find<QTableView>(window_, "DataStringGrid");
  }
  // Emits the menu's aboutToShow signal by name, so whatever updates its items runs without the
  // popup being shown, then reads the named action's enabled state.
  bool ItemEnabled(const char* menu, const char* item) {
    auto* popup = Find<QMenu>(window_, menu);
    QMetaObject::invokeMethod(popup, "aboutToShow");
    return Find<QAction>(popup, item)->isEnabled();
  }

  TZVDataAnalystForm* window_;
  QTableView* grid_;
};

TEST_F(PacketCommandsTest, SaveRawAndSaveTextWriteTheSelectedPacket) {
  grid_->selectRow(2);  // 22 bytes
  AnswerNextFileDialog("SaveRawDialog", QString::fromStdString(ScratchPath("frame.bin")));
  window_->SaveRawPacketClick();
  // The raw file must equal the frame rebuilt from the same type, length and seed.
  EXPECT_EQ(ReadBytes(ScratchPath("frame.bin")), ProbeFrame(kPlainType, 22, 2));

  AnswerNextFileDialog("SaveTextDialog", QString::fromStdString(ScratchPath("frame.txt")));
  window_->SavePacketTextClick();
  // Sixteen bytes per line after a four-digit hex offset, with the hex column padded on the short
  // last line, then a character column and CRLF endings. The 22 bytes give one full line and six
  // bytes on the line at offset 0010.
  EXPECT_EQ(ReadText(ScratchPath("frame.txt")),
            "0000: 02 00 00 00 00 02 02 00 00 00 01 02 08 00 10 11     ................\r\n"
            "0010: 12 13 14 15 16 17                                   ......\r\n");
}

TEST_F(PacketCommandsTest, PacketItemsAreEnabledOnlyWithASelectedPacket) {
  // No row is selected yet, so the packet items are off, while the font item and Export, which
  // need only packets in the window, are on.
  EXPECT_FALSE(ItemEnabled("HexPopupMenu", "SaveRawPacket1"));
  EXPECT_FALSE(ItemEnabled("HexPopupMenu", "CopyToClipboard1"));
  EXPECT_TRUE(ItemEnabled("HexPopupMenu", "HexFont1"));
  EXPECT_TRUE(ItemEnabled("DataPopupMenu", "Export1"));
  grid_->selectRow(0);
  EXPECT_TRUE(ItemEnabled("HexPopupMenu", "SaveRawPacket1"));
  EXPECT_TRUE(ItemEnabled("HexPopupMenu", "SavePacketText1"));

  // A window with no packets disables Export even though the first window has some.
  TZVDataAnalystForm* empty = OpenWindow();
  auto* popup = Find<QMenu>(empty, "DataPopupMenu");
  QMetaObject::invokeMethod(popup, "aboutToShow");
  EXPECT_FALSE(Find<QAction>(popup, "Export1")->isEnabled());
}

TEST_F(PacketCommandsTest, TheRightButtonOnASelectedRowDragsTheSelectedPackets) {
  grid_->selectRow(1);
  grid_->selectionModel()->select(grid_->model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  grid_->selectionModel()->select(grid_->model()->index(4, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const QPoint onRow = grid_->visualRect(grid_->model()->index(3, 1)).center();
  // Rows 1, 3 and 4 are selected; a right press on row 3, inside the selection, starts the drag
  // without any mouse move.
  QTest::mousePress(grid_->viewport(), Qt::RightButton, {}, onRow);
  // The drag has ended (this platform drops nothing); its object lives until the next
  // deferred deletion.
  auto* drag = grid_->findChild<QDrag*>();
  ASSERT_NE(drag, nullptr);
  auto* data = qobject_cast<const PacketDragData*>(drag->mimeData());
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(kPacketDragMimeType));
  const std::vector<ZV_CATPURE_DATA_PACKET*> dragged = data->Packets();
  const QStringList descriptions = data->Descriptions();
  EXPECT_EQ(grid_->selectionModel()->selectedRows().size(), 3) << "the press keeps the selection";
  ASSERT_EQ(dragged.size(), 3u);
  // Dragged packets follow row order: index 0 is row 1, and indexes 1 and 2 are rows 3 and 4 (i +
  // 2).
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(dragged[i], window_->Packets().Packets()[i == 0 ? 1 : i + 2]);
  EXPECT_EQ(descriptions, QStringList({"Probe type 0x0800", "Probe type 0x0800", "Probe type 0x0800"}));
  // The count is two while the drag object lives: the list's reference and the drag's. Processing
  // events runs the deferred deletion, which gives the drag's reference back.
  EXPECT_EQ(window_->Packets().Packets()[1]->ReferenceCount, 2);
  ProcessEvents();
  EXPECT_EQ(window_->Packets().Packets()[1]->ReferenceCount, 1) << "the drag's references are given back";

  QTest::mousePress(grid_->viewport(), Qt::RightButton, {}, grid_->visualRect(grid_->model()->index(5, 1)).center());
  // This null check holds only because the ProcessEvents above already deleted the first drag's
  // object; row 5 lies outside the selection.
  EXPECT_EQ(grid_->findChild<QDrag*>(), nullptr) << "a row outside the selection starts no drag";
}

}  // namespace
}  // namespace zv::test

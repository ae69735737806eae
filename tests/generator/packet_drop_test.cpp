// Packets dragged with the right mouse button from an analysis window's packet list and
// dropped on the generator's list.
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "analysis/packet_list_model.h"
#include "engine/capture/open_adapters.h"
#include "engine/capture/send_frames.h"
#include "tests/generator/generator_fixture.h"

namespace zv::test {
namespace {

// Adds a capture window and its packet grid to the generator fixture; CaptureSomePackets must run
// first because DragRows, Summary and the tests read `capture_` and `grid_`.
class PacketDropTest : public GeneratorWindowTest {
 protected:
  // A live capture on the first adapter with at least five packets listed.
  void CaptureSomePackets() {
    StartProgram();
    Press("CaptureToolButton");
    capture_ = form_->CaptureWindow();
    ASSERT_NE(capture_, nullptr);
    // At least five packets are needed because the first test drags rows up to index 4.
    ASSERT_TRUE(WaitFor([&] { return capture_->Packets().Packets().size() >= 5; }));
    grid_ = GridOf(capture_);
  }
  // Selects the grid rows and presses the right button on the first: the drag's data.
  const QMimeData* DragRows(std::vector<int> rows) {
    // Clearing first makes the drag carry only the requested rows, not rows still selected by an
    // earlier drag in the same test.
    grid_->clearSelection();
    for (int row : rows) {
      grid_->selectionModel()->select(grid_->model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The press lands on column 1 of rows.front(), so `rows` must not be empty and its first entry
    // must be a listed row.
    QTest::mousePress(grid_->viewport(), Qt::RightButton, {},
                      grid_->visualRect(grid_->model()->index(rows.front(), 1)).center());
    // DropAt must come before any ProcessEvents call, since that sends deferred deletions and the
    // drag's mime data is owned by the drag.
    auto* drag = grid_->findChild<QDrag*>();  // ended; deleted with the next deferred deletion
    EXPECT_NE(drag, nullptr);
    return drag == nullptr ? nullptr : drag->mimeData();
  }
  // Offers the data over the point of the list; true when the list accepts it. Drops it
  // there when accepted.
  bool DropAt(const QMimeData* data, QPoint at) {
    QWidget* viewport = List()->viewport();
    // A list that refuses the enter event never gets a drop, which is how the plain-text test
    // leaves the list and SendFrames empty.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, data, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }
  // A drop at a row's centre inserts before that row, as the first test checks.
  QPoint RowPoint(int row) { return List()->visualItemRect(List()->topLevelItem(row)).center(); }
  QString Summary(int row) {
    return grid_->model()->index(row, PacketListModel::SummaryColumn).data().toString();
  }

  TZVDataAnalystForm* capture_ = nullptr;
  QTableView* grid_ = nullptr;
};

// With frames A and B already listed, dropping packets 1 to 3 on row 1 must give the rows A, p1,
// p2, p3, B.
TEST_F(PacketDropTest, DroppedPacketsAreInsertedInOrderBeforeTheRowUnderTheDropPoint) {
  CaptureSomePackets();
  ZV_ADAPTER_OPEN_BLOCK* adapter = OpenAdapters()[0];
  for (const char* name : {"A", "B"}) SendFrames().push_back(CreateSendFrame({adapter, name, GeneratedFrame(1)}));
  OpenGenerator();
  ASSERT_EQ(List()->topLevelItemCount(), 2) << "the window lists the frames there are";

  const QMimeData* data = DragRows({1, 2, 3});
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(DropAt(data, RowPoint(1)));
  ProcessEvents();
  ASSERT_EQ(List()->topLevelItemCount(), 5);
  EXPECT_EQ(RowTexts(0)[0], "A");
  EXPECT_EQ(RowTexts(4)[0], "B");
  const PacketList& packets = capture_->Packets().Packets();
  for (int i = 0; i < 3; ++i) {
    const ZV_CATPURE_DATA_PACKET* packet = packets[static_cast<size_t>(i + 1)];
    // Each dropped row shows the packet's summary, its captured length and the adapter name, and
    // its frame bytes equal the emulated adapter's frame at the same packet index.
    EXPECT_EQ(RowTexts(i + 1), QStringList({Summary(i + 1), QString::number(packet->Header.CapturedLength),
                                            "Emulated Adapter Zero"}));
    const ZV_SEND_PACKET* frame = TPacketGeneratorForm::FrameOfRow(List()->topLevelItem(i + 1));
    EXPECT_EQ(std::vector<uint8_t>(frame->FrameData.Data, frame->FrameData.Data + frame->FrameLength),
              AdapterZeroFrames()[static_cast<size_t>(i + 1)]);
    EXPECT_EQ(frame->FrameAdapter, adapter);
  }
  // SendFrames holds A, B and then the three dropped frames, so index 2 is the frame shown at list
  // row 1.
  ASSERT_EQ(SendFrames().size(), 5u);
  EXPECT_EQ(SendFrameDescription(*SendFrames()[1]), "B") << "SendFrames keeps the order frames were added in";
  EXPECT_EQ(SendFrames()[2], TPacketGeneratorForm::FrameOfRow(List()->topLevelItem(1)));

  data = DragRows({4});
  // Two pixels above the viewport's bottom lies below the five rows, where no row is under the
  // point.
  const QPoint belowTheRows(RowPoint(4).x(), List()->viewport()->height() - 2);
  ASSERT_TRUE(DropAt(data, belowTheRows));
  ASSERT_EQ(List()->topLevelItemCount(), 6);
  EXPECT_EQ(RowTexts(5)[0], Summary(4)) << "a drop below the last row appends";
}

TEST_F(PacketDropTest, OnlyPacketsFromAnAnalysisWindowAreAccepted) {
  CaptureSomePackets();
  OpenGenerator();
  QMimeData text;
  text.setText("not a packet");
  // Plain text lacks the analysis window's packet data, so the enter is refused.
  EXPECT_FALSE(DropAt(&text, QPoint(10, 10)));
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_TRUE(SendFrames().empty());
}

TEST_F(PacketDropTest, DroppedPacketsCanBeSent) {
  CaptureSomePackets();
  OpenGenerator();
  // On the empty list, packets 0 and 2 become rows 0 and 1, and sending both must emit exactly
  // adapter frames 0 and 2 in that order.
  ASSERT_TRUE(DropAt(DragRows({0, 2}), QPoint(10, 10)));
  SelectRows({0, 1});
  PressGeneratorButton("SendToolButton");
  ASSERT_TRUE(WaitFor([&] { return !generator_->IsSending(); }));
  EXPECT_EQ(SentFrames(), (std::vector<std::vector<uint8_t>>{AdapterZeroFrames()[0], AdapterZeroFrames()[2]}));
}

}  // namespace
}  // namespace zv::test

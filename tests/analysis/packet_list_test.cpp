// The packet list: packets from the capture thread are listed in order with their texts,
// rows out of view are summarised only when they come into view, a packet whose summary
// fails shows "Unknown", and new packets never move the view or the selection.
#include <QScrollBar>
#include <QTableView>
#include <thread>

#include "analysis/packet_list_model.h"
#include "engine/dissection/protocol_registry.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/hex_editor.h"

namespace zv::test {
namespace {

using Column = PacketListModel::Column;

// Fixture over the analysis window, with helpers to reach the packet grid, the packets the window
// holds and a batch of probe frames.
class PacketListTest : public AnalysisWindowTest {
 protected:
  // Looks the grid up by its object name "DataStringGrid", so every test here depends on that
  // name.
  QTableView* Grid(TZVDataAnalystForm* window) { return Find<QTableView>(window, "DataStringGrid"); }
  // Reads the packet at a list position; at() throws for a position past the end, so a list
  // shorter than expected becomes a test error rather than a bad read.
  const ZV_CATPURE_DATA_PACKET* Packet(TZVDataAnalystForm* window, size_t index) {
    return window->Packets().Packets().at(index);
  }
  // Repaints the grid now, as the screen would.
  void Paint(TZVDataAnalystForm* window) { Grid(window)->viewport()->grab(); }
  // Builds count plain probe frames whose lengths cycle through 60..64 (i % 5) and whose seed is
  // the index cut to eight bits, e.g. frame 7 is 62 bytes with seed 7 and frame 260 is 60 bytes
  // with seed 4.
  std::vector<std::vector<uint8_t>> Frames(size_t count, unsigned type = kPlainType) {
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < count; ++i) frames.push_back(ProbeFrame(type, 60 + i % 5, static_cast<uint8_t>(i)));
    return frames;
  }
};

TEST_F(PacketListTest, PacketsFromTheCaptureThreadAreListedInOrderWithTheirTexts) {
  TZVDataAnalystForm* window = OpenWindow();
  // Packets are handed in from a separate thread, and each is dereferenced right after
  // OnCapturedPacket, so the list must hold its own reference for the count check below to see 1.
  std::thread capture([window] {
    for (uint8_t seed = 1; seed <= 3; ++seed) {
      ZV_CATPURE_DATA_PACKET* packet = MakePacket(ProbeFrame(kPlainType, 60 + seed, seed));
      window->OnCapturedPacket(packet);
      PsDereferencePacket(packet);
    }
  });
  // Joining before RunIntake queues all three packets before the window takes them in, so the
  // order checked is the order of delivery.
  capture.join();
  RunIntake(window);

  ASSERT_EQ(window->Packets().Packets().size(), 3u);
  // One text per column in Column order; the lengths 61..63 follow from 60 + seed, and the
  // addresses end in the seed.
  const char* expected[3][8] = {
      {"1", "02:00:00:00:01:01", "02:00:00:00:00:01", "61", "Probe type 0x0800", "ETHERNET", "2024-05-06 07:08:09.123", ""},
      {"2", "02:00:00:00:01:02", "02:00:00:00:00:02", "62", "Probe type 0x0800", "ETHERNET", "2024-05-06 07:08:09.123", ""},
      {"3", "02:00:00:00:01:03", "02:00:00:00:00:03", "63", "Probe type 0x0800", "ETHERNET", "2024-05-06 07:08:09.123", ""},
  };
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < Column::ColumnCount; ++column) {
      EXPECT_EQ(Cell(window, row, column), expected[row][column]) << "row " << row << " column " << column;
    }
    // The capture thread already dropped its reference, so a count of 1 means the list took
    // exactly one and nothing else kept one.
    EXPECT_EQ(Packet(window, row)->ReferenceCount, 1) << "the list holds the only reference";
  }
  EXPECT_EQ(Grid(window)->model()->headerData(Column::AdapterColumn, Qt::Horizontal).toString(), "Adapter Name");
}

TEST_F(PacketListTest, TheTimeColumnShowsTheCaptureTimeInUtcToTheMillisecond) {
  struct Case { uint64_t fileTime; const char* text; };
  // File times count 100-nanosecond ticks from 1601, as the case for 0 shows; the text is cut, not
  // rounded: 9999 ticks is under a millisecond and still shows .000, while 9990000 ticks shows
  // .999.
  const Case cases[] = {
      {kSampleTime, "2024-05-06 07:08:09.123"},
      {116444736000000000ULL, "1970-01-01 00:00:00.000"},
      {116444736000009999ULL, "1970-01-01 00:00:00.000"},
      {116444736009990000ULL, "1970-01-01 00:00:00.999"},
      {0, "1601-01-01 00:00:00.000"},
  };
  TZVDataAnalystForm* window = OpenWindow();
  for (const Case& c : cases) {
    // Each case becomes its own packet, so row n holds case n.
    ZV_CATPURE_DATA_PACKET* packet = MakePacket(ProbeFrame(kPlainType, 60), c.fileTime);
    window->OnCapturedPacket(packet);
    PsDereferencePacket(packet);
  }
  RunIntake(window);
  for (size_t row = 0; row < std::size(cases); ++row) {
    EXPECT_EQ(Cell(window, static_cast<int>(row), Column::TimeColumn), cases[row].text);
  }
}

TEST_F(PacketListTest, AnEmptyListKeepsOneEmptyRowThatSelectsNothing) {
  TZVDataAnalystForm* window = OpenWindow();
  // The model reports one row even with no packets; selecting it must leave SelectedPacket at -1
  // and the hex view empty.
  EXPECT_EQ(Grid(window)->model()->rowCount(), 1);
  EXPECT_EQ(Cell(window, 0, Column::IdColumn), "");
  Grid(window)->selectRow(0);
  EXPECT_EQ(window->SelectedPacket(), -1);
  EXPECT_EQ(Find<THexEditor>(window, "DataHexEditor")->size(), 0);

  // The first packet takes over the empty row: the count stays 1 and the row now shows id "1".
  Deliver(window, {ProbeFrame(kPlainType, 60)});
  EXPECT_EQ(Grid(window)->model()->rowCount(), 1);
  EXPECT_EQ(Cell(window, 0, Column::IdColumn), "1");
}

// A frame the decoders refuse (too short) is still listed, as "Unknown", so the frames
// after it keep their numbers.
TEST_F(PacketListTest, FramesTheDecodersRefuseAreListedAsUnknown) {
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {ProbeFrame(kPlainType, 10), ProbeFrame(kPlainType, 60)});
  ASSERT_EQ(window->Packets().Packets().size(), 2u);
  EXPECT_EQ(Cell(window, 0, Column::LengthColumn), "10");
  EXPECT_EQ(Cell(window, 0, Column::SummaryColumn), "Unknown");
  EXPECT_EQ(Cell(window, 1, Column::IdColumn), "2");
  EXPECT_EQ(Cell(window, 1, Column::LengthColumn), "60");
  // 10 + 60 = 70 bytes are counted in the shell's memory use, so the refused frame's bytes are
  // kept like any other.
  EXPECT_EQ(shell_.Memory().Used, 70u);
}

TEST_F(PacketListTest, RowsOutOfViewAreSummarisedWhenScrolledIntoViewAndOnlyOnce) {
  TZVDataAnalystForm* window = OpenWindow();
  // 400 frames are far more than fit in the viewport, so most rows start without their texts.
  Deliver(window, Frames(400));
  QTableView* grid = Grid(window);
  // The 16-pixel row height is an estimate of how many rows fit; the asserts keep it large enough
  // to check several rows and small enough that row 300 starts out of view.
  const int visible = grid->viewport()->height() / 16;
  ASSERT_GT(visible, 5);
  ASSERT_LT(visible + 2, 300);

  // FillCounter counts how often the decoders filled a packet's row; rows of the first screen are
  // filled on delivery, row 300 is not.
  EXPECT_GT(Packet(window, 0)->FillCounter, 0u);
  EXPECT_EQ(Packet(window, 300)->FillCounter, 0u);
  // An unfilled row shows an empty summary, while the length comes from the frame alone.
  EXPECT_EQ(Cell(window, 300, Column::SummaryColumn), "");
  EXPECT_EQ(Cell(window, 300, Column::LengthColumn), "60");  // known without the decoders

  // Scrolling makes row 300 the top row; the grab in Paint makes the view ask for the data of the
  // rows now shown, which fills them.
  grid->verticalScrollBar()->setValue(300);
  Paint(window);
  for (int row = 300; row < 300 + visible; ++row) {
    EXPECT_EQ(Packet(window, row)->FillCounter, 1u) << row;
    EXPECT_EQ(Cell(window, row, Column::SummaryColumn), "Probe type 0x0800") << row;
  }
  // Rows just above and well below the view stay unfilled, so filling is limited to what was
  // drawn.
  EXPECT_EQ(Packet(window, 299)->FillCounter, 0u);
  EXPECT_EQ(Packet(window, 390)->FillCounter, 0u);

  // Painting again and scrolling one row draws row 305 a second time; its counter staying 1 shows
  // a filled row is kept, not filled anew.
  Paint(window);
  grid->verticalScrollBar()->setValue(301);
  Paint(window);
  EXPECT_EQ(Packet(window, 305)->FillCounter, 1u) << "drawing again asks the decoders no more";
}

TEST_F(PacketListTest, ARowWhoseSummaryFailsShowsUnknownAndIsTriedAgain) {
  TZVDataAnalystForm* window = OpenWindow();
  // Frames 1 and 150 use a type whose summary fails; row 1 is in the first screen and tried on
  // delivery, row 150 only after scrolling to 140.
  std::vector<std::vector<uint8_t>> frames = Frames(200);
  frames[1] = ProbeFrame(kUnsummarisableType, 60);    // in view when it arrives
  frames[150] = ProbeFrame(kUnsummarisableType, 60);  // out of view
  Deliver(window, frames);

  // Both rows show "Unknown" in the decoded columns while the id keeps its position; FillCounter
  // and Color staying 0 show the failure is not recorded as a fill, so the row is tried again on
  // the next draw.
  for (int row : {1, 150}) {
    if (row == 150) {
      Grid(window)->verticalScrollBar()->setValue(140);
      Paint(window);
    }
    for (int column : {Column::SourceColumn, Column::DestinationColumn, Column::SummaryColumn, Column::ProtocolColumn}) {
      EXPECT_EQ(Cell(window, row, column), "Unknown") << row;
    }
    EXPECT_EQ(Cell(window, row, Column::IdColumn), QString::number(row + 1));
    EXPECT_EQ(Packet(window, row)->FillCounter, 0u);
    EXPECT_EQ(Packet(window, row)->Color, 0u);
  }
  // A further paint tries row 150 again and it stays "Unknown", while its neighbour 151 is filled
  // normally.
  Paint(window);
  EXPECT_EQ(Cell(window, 150, Column::SummaryColumn), "Unknown");
  EXPECT_EQ(Cell(window, 151, Column::SummaryColumn), "Probe type 0x0800");
}

TEST_F(PacketListTest, AMalformedPacketsRowStandsOut) {
  TZVDataAnalystForm* window = OpenWindow();
  std::vector<std::vector<uint8_t>> frames = Frames(3);
  frames[1] = ProbeFrame(kPlainType, 10);  // shorter than the probe header: the root decoder refuses it
  Deliver(window, frames);
  Paint(window);
  QAbstractItemModel* model = Grid(window)->model();
  // The marking covers the row's cells, checked on the first, the summary and the adapter column;
  // the whole frames on rows 0 and 2 return no value for these roles rather than a default.
  for (int column : {Column::IdColumn, Column::SummaryColumn, Column::AdapterColumn}) {
    QModelIndex cut = model->index(1, column);
    EXPECT_EQ(model->data(cut, Qt::BackgroundRole).value<QColor>(), QColor::fromRgb(PacketListModel::kMalformedBackground));
    EXPECT_EQ(model->data(cut, Qt::ToolTipRole).toString(), "Malformed or truncated");
    for (int whole : {0, 2}) {
      EXPECT_FALSE(model->data(model->index(whole, column), Qt::BackgroundRole).isValid()) << whole;
      EXPECT_FALSE(model->data(model->index(whole, column), Qt::ToolTipRole).isValid()) << whole;
    }
  }
}

TEST_F(PacketListTest, NewPacketsMoveNeitherTheViewNorTheSelection) {
  TZVDataAnalystForm* window = OpenWindow();
  QTableView* grid = Grid(window);
  Deliver(window, Frames(300));
  struct Case { int scrolledTo; int selectedRow; };
  // Three cases: both at the top, the selection inside a scrolled view, and row 20 selected while
  // row 120 is at the top, so a selected row out of view is covered too.
  for (Case c : {Case{0, 3}, Case{120, 125}, Case{120, 20}}) {
    grid->selectRow(c.selectedRow);
    grid->verticalScrollBar()->setValue(c.scrolledTo);
    ASSERT_EQ(window->SelectedPacket(), c.selectedRow);
    // The hex bytes are taken before delivery so the check can tell whether the hex view was
    // loaded with another packet.
    const QByteArray shownBytes = Find<THexEditor>(window, "DataHexEditor")->data();

    // The 100 new packets are appended after the existing ones, so no row index held by the view
    // or the selection should shift.
    Deliver(window, Frames(100));
    EXPECT_EQ(grid->verticalScrollBar()->value(), c.scrolledTo);
    EXPECT_EQ(grid->currentIndex().row(), c.selectedRow);
    ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedRows().first().row(), c.selectedRow);
    EXPECT_EQ(window->SelectedPacket(), c.selectedRow);
    EXPECT_EQ(Find<THexEditor>(window, "DataHexEditor")->data(), shownBytes);
  }
}

TEST_F(PacketListTest, TheSummaryCellTakesThePacketsColour) {
  // The colours are set on the shared protocol records before the window opens and reset to 0 at
  // the end, so later tests see the records unchanged.
  ZV_PROTOCOL_RECORD* ethernet = ProtocolRecord(FindProtocolHandle("ETHERNET"));
  ZV_PROTOCOL_RECORD* payload = ProtocolRecord(FindProtocolHandle("PAYLOAD"));
  // The values keep red in the lowest byte and blue in the third, as the expected QColor values
  // below show.
  ethernet->Attributes.TextColor = 0x000000FF;  // red
  payload->Attributes.TextColor = 0x00FF0000;   // blue
  TZVDataAnalystForm* window = OpenWindow();
  Deliver(window, {ProbeFrame(kPlainType, 60), ProbeFrame(kPayloadType, 60)});
  QAbstractItemModel* model = Grid(window)->model();
  EXPECT_EQ(model->index(0, Column::SummaryColumn).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(model->index(1, Column::SummaryColumn).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
  // Only the summary cell takes the colour; the protocol column returns no foreground at all.
  EXPECT_FALSE(model->index(1, Column::ProtocolColumn).data(Qt::ForegroundRole).isValid());
  ethernet->Attributes.TextColor = 0;
  payload->Attributes.TextColor = 0;
}

}  // namespace
}  // namespace zv::test

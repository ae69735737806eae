// The decode tree and the hex view of the selected packet, and the selection that links
// them: a hex click picks the smallest field covering the byte, a tree click selects the
// field's bytes, and moving to another packet keeps the field of the same byte.
#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "engine/dissection/protocol_registry.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "widgets/field_ranges.h"
#include "widgets/hex_editor.h"

namespace zv::test {
namespace {

// Every test starts with one window holding eight payload-type frames of 41 to 48 bytes (40 +
// seed, seeds 1..8), with no row selected.
class PacketViewTest : public AnalysisWindowTest {
 protected:
  PacketViewTest() {
    window_ = OpenWindow();
    std::vector<std::vector<uint8_t>> frames;
    for (uint8_t seed = 1; seed <= 8; ++seed) frames.push_back(ProbeFrame(kPayloadType, 40 + seed, seed));
    Deliver(window_, frames);
    grid_ = Find<QTableView>(window_, "DataStringGrid");
    tree_ = Find<QTreeWidget>(window_, "DataTreeView");
    hex_ = Find<THexEditor>(window_, "DataHexEditor");
  }
  // "-" marks no current item, so a missing selection shows as a failed comparison rather than a
  // null dereference.
  QString SelectedNodeText() const { return tree_->currentItem() != nullptr ? tree_->currentItem()->text(0) : "-"; }
  // Start and end are both inclusive, as the cases below show: a six-byte field gives 0..5.
  std::pair<qsizetype, qsizetype> HexSelection() const { return {hex_->selectionStart(), hex_->selectionEnd()}; }
  // Clicks the centre of the byte's hex cell, as a user picks a byte.
  void ClickByte(qsizetype position) {
    QTest::mouseClick(hex_->viewport(), Qt::LeftButton, {}, hex_->hexCellRect(position).center());
  }
  // Returns the first node anywhere in the tree whose text matches exactly, or null when none
  // does.
  QTreeWidgetItem* ItemWithText(const QString& text) {
    QList<QTreeWidgetItem*> found = tree_->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  TZVDataAnalystForm* window_;
  QTableView* grid_;
  QTreeWidget* tree_;
  THexEditor* hex_;
};

TEST_F(PacketViewTest, SelectingARowShowsItsBytesAndItsDecodeTree) {
  grid_->selectRow(2);
  EXPECT_EQ(window_->SelectedPacket(), 2);
  // Row 2 has seed 3 and length 43, so the hex view must hold exactly that frame.
  EXPECT_EQ(hex_->data(), QByteArray(reinterpret_cast<const char*>(ProbeFrame(kPayloadType, 43, 3).data()), 43));
  EXPECT_FALSE(hex_->hasSelection());

  // Top-level nodes carry a name of their own, second-level nodes are prefixed with the protocol
  // name, e.g. "ETHERNET: Type".
  ASSERT_EQ(tree_->topLevelItemCount(), 2);
  QTreeWidgetItem* header = tree_->topLevelItem(0);
  QTreeWidgetItem* payload = tree_->topLevelItem(1);
  EXPECT_EQ(header->text(0), "Probe Header");
  EXPECT_EQ(payload->text(0), "Probe Payload");
  ASSERT_EQ(header->childCount(), 3);
  EXPECT_EQ(header->child(0)->text(0), "ETHERNET: Destination");
  EXPECT_EQ(header->child(2)->text(0), "ETHERNET: Type");
  EXPECT_EQ(header->child(2)->child(0)->text(0), "Type High");  // deeper levels: the text alone
  EXPECT_EQ(payload->child(0)->text(0), "PAYLOAD: First Byte");
  // Icons appear on the top two levels only.
  EXPECT_TRUE(header->child(2)->child(0)->icon(0).isNull());
  EXPECT_FALSE(header->icon(0).isNull());
  EXPECT_FALSE(header->child(0)->icon(0).isNull());
}

TEST_F(PacketViewTest, AHexClickSelectsTheSmallestFieldCoveringTheByte) {
  struct Case { qsizetype byte; const char* field; qsizetype first; qsizetype last; };
  const Case cases[] = {
      {0, "ETHERNET: Destination", 0, 5},
      {7, "ETHERNET: Source", 6, 11},
      {12, "Type High", 12, 12},        // inside Type and the header: the smallest wins
      {13, "ETHERNET: Type", 12, 13},
      {14, "PAYLOAD: First Byte", 14, 14},
      {15, "PAYLOAD: Whole Payload", 14, 44},  // the marker has no length; equal sizes: the later node
      {44, "PAYLOAD: Whole Payload", 14, 44},
  };
  // Row 4 has seed 5, so the whole payload runs from 14 to the last byte, 44.
  grid_->selectRow(4);  // 45 bytes
  for (const Case& c : cases) {
    ClickByte(c.byte);
    EXPECT_EQ(SelectedNodeText(), c.field) << "byte " << c.byte;
    EXPECT_EQ(HexSelection(), std::make_pair(c.first, c.last)) << "byte " << c.byte;
  }
}

TEST_F(PacketViewTest, ATreeNodeSelectsItsBytes) {
  struct Case { const char* field; qsizetype first; qsizetype last; };
  const Case cases[] = {
      {"Probe Header", 0, 13},
      {"ETHERNET: Source", 6, 11},
      {"Type High", 12, 12},
      {"PAYLOAD: Marker", 15, 15},  // no length: one byte at its offset
      {"Probe Payload", 14, 41},
  };
  // Row 1 has 42 bytes, so the payload node runs 14..41.
  grid_->selectRow(1);  // 42 bytes
  for (const Case& c : cases) {
    QTreeWidgetItem* item = ItemWithText(c.field);
    ASSERT_NE(item, nullptr) << c.field;
    tree_->scrollToItem(item);
    // The node is scrolled into view before its centre is clicked, so nodes below the visible area
    // are reached too.
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, tree_->visualItemRect(item).center());
    EXPECT_EQ(HexSelection(), std::make_pair(c.first, c.last)) << c.field;
  }
  // Moving in the tree with the keyboard selects the field's bytes just as a click does.
  tree_->setCurrentItem(ItemWithText("ETHERNET: Destination"));
  QTest::keyClick(tree_, Qt::Key_Down);
  EXPECT_EQ(SelectedNodeText(), "ETHERNET: Source");
  EXPECT_EQ(HexSelection(), std::make_pair(qsizetype{6}, qsizetype{11}));
}

TEST_F(PacketViewTest, MovingToAnotherPacketKeepsTheFieldOfTheHighlightedByte) {
  grid_->selectRow(4);
  hex_->select(20, 20);  // byte 20 highlighted, as a drag over it leaves it
  // The next packet keeps the field covering the highlighted byte: 20 lies in the whole payload,
  // which in the 46-byte row 5 runs 14..45.
  grid_->selectRow(5);
  EXPECT_EQ(window_->SelectedPacket(), 5);
  EXPECT_EQ(SelectedNodeText(), "PAYLOAD: Whole Payload");
  EXPECT_EQ(HexSelection(), std::make_pair(qsizetype{14}, qsizetype{45}));

  ClickByte(12);  // the click selects Type High, which starts at byte 12
  // Type High starts at byte 12 in every frame, so row 6 keeps it.
  grid_->selectRow(6);
  EXPECT_EQ(SelectedNodeText(), "Type High");
  EXPECT_EQ(HexSelection(), std::make_pair(qsizetype{12}, qsizetype{12}));
}

TEST_F(PacketViewTest, HexBytesAndTreeNodesTakeTheirProtocolsColours) {
  // Colours are set on shared protocol records and reset to 0 at the end; 0x00336699 shows as red
  // 0x99, green 0x66, blue 0x33.
  ProtocolRecord(FindProtocolHandle("ETHERNET"))->Attributes.TextColor = 0x00336699;
  ProtocolRecord(FindProtocolHandle("PAYLOAD"))->Attributes.TextColor = 0x0000AA00;
  grid_->selectRow(0);  // 41 bytes
  struct Case { qsizetype byte; QColor colour; };
  // Bytes 0 and 13 lie in the header, 14 and 40 in the payload of the 41-byte frame.
  for (Case c : {Case{0, QColor(0x99, 0x66, 0x33)}, Case{13, QColor(0x99, 0x66, 0x33)}, Case{14, QColor(0, 0xAA, 0)},
                 Case{40, QColor(0, 0xAA, 0)}}) {
    QColor text, background;
    hex_->byteColors(c.byte, text, background);
    EXPECT_EQ(text, c.colour) << "byte " << c.byte;
  }
  EXPECT_EQ(ItemWithText("Probe Header")->foreground(0).color(), QColor(0x99, 0x66, 0x33));
  EXPECT_EQ(ItemWithText("PAYLOAD: Whole Payload")->foreground(0).color(), QColor(0, 0xAA, 0));
  ProtocolRecord(FindProtocolHandle("ETHERNET"))->Attributes.TextColor = 0;
  ProtocolRecord(FindProtocolHandle("PAYLOAD"))->Attributes.TextColor = 0;
}

TEST_F(PacketViewTest, TreeCopyCommandsWriteTheNodesIndentedByDepth) {
  grid_->selectRow(0);
  // Each depth adds three spaces, lines end in CRLF, and each top-level node is followed by an
  // empty line.
  window_->CopyAllClick();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "Probe Header\r\n"
            "   ETHERNET: Destination\r\n"
            "   ETHERNET: Source\r\n"
            "   ETHERNET: Type\r\n"
            "      Type High\r\n"
            "\r\n"
            "Probe Payload\r\n"
            "   PAYLOAD: First Byte\r\n"
            "   PAYLOAD: Marker\r\n"
            "   PAYLOAD: Whole Payload\r\n"
            "\r\n");
  tree_->setCurrentItem(ItemWithText("ETHERNET: Type"));
  // Copy Node writes the node alone; with children it adds the subtree, indented from the node's
  // own depth.
  window_->CopyNodeClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "ETHERNET: Type\r\n");
  window_->CopyNodeWithChildrenClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "ETHERNET: Type\r\n   Type High\r\n");
}

TEST_F(PacketViewTest, CopyToClipboardPutsTheHexDumpOfTheSelectedPacket) {
  window_->CopyToClipboardClick();  // nothing selected: nothing happens
  grid_->selectRow(3);              // 44 bytes: three lines
  window_->CopyToClipboardClick();
  // Lines hold 16 bytes at offsets 0000, 0010, 0020, so 44 bytes give three lines, and the final
  // CRLF leaves a fourth, empty piece after the split.
  QStringList lines = QApplication::clipboard()->text().split("\r\n");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("0000: 02 00 00 00 00 04 02 00 00 00 01 04 BE EF 12 13 "));
  EXPECT_TRUE(lines[2].startsWith("0020: "));
  EXPECT_EQ(lines[3], "");
}

TEST_F(PacketViewTest, FontCommandsResizeAndShowThePacketAgain) {
  grid_->selectRow(2);
  ClickByte(7);
  const int hexPixels = hex_->font().pixelSize();
  const int treePixels = tree_->font().pixelSize();
  // Each command changes its font by one pixel; the packet is shown again and byte 7's field,
  // ETHERNET: Source, is picked again.
  window_->HexIncreaseFontClick();
  window_->TreeDecreaseFontClick();
  EXPECT_EQ(hex_->font().pixelSize(), hexPixels + 1);
  EXPECT_EQ(tree_->font().pixelSize(), treePixels - 1);
  EXPECT_EQ(window_->SelectedPacket(), 2);
  EXPECT_EQ(SelectedNodeText(), "ETHERNET: Source") << "the packet is shown again with the same field";
}

TEST(FieldRanges, SelectionAndColourBytesAreClampedToTheFrame) {
  // Selection starts at the byte of the first bit and covers the length rounded up, at least one
  // byte; colour takes the same first byte and only whole bytes of the length; both are cut at the
  // frame end.
  struct Case { DWORD bitOffset, bitLength; size_t frame; ByteRange selection; ByteRange colour; };
  const Case cases[] = {
      {0, 48, 60, {0, 6}, {0, 6}},
      {96, 4, 60, {12, 1}, {12, 0}},    // a part of a byte: selected, not coloured
      {100, 12, 60, {12, 2}, {12, 1}},  // from the middle of a byte
      {120, 0, 60, {15, 1}, {15, 0}},   // no length: one byte selected
      {400, 160, 60, {50, 10}, {50, 10}},  // runs past the end
      {480, 8, 60, {}, {}},             // starts past the end
      {0xFFFFFFF8, 0xFFFFFFFF, 60, {}, {}},
  };
  for (const Case& c : cases) {
    ZV_PACKET_FIELD_NODE node{};
    node.BitOffset = c.bitOffset;
    node.BitLength = c.bitLength;
    ByteRange selection = FieldSelectionBytes(node, c.frame);
    ByteRange colour = FieldColourBytes(node, c.frame);
    EXPECT_EQ(selection.count, c.selection.count) << c.bitOffset;
    // For an empty range the first byte is not compared, so any value is allowed there.
    if (c.selection.count != 0) {
      EXPECT_EQ(selection.first, c.selection.first) << c.bitOffset;
    }
    EXPECT_EQ(colour.count, c.colour.count) << c.bitOffset;
    if (c.colour.count != 0) {
      EXPECT_EQ(colour.first, c.colour.first) << c.bitOffset;
    }
  }
}

TEST_F(PacketViewTest, SelectingAFieldPastTheFrameSelectsNothingOutsideIt) {
  grid_->selectRow(0);  // 41 bytes
  ZV_PACKET_FIELD_NODE outside{};
  // The field starts right at the end of the 41-byte frame, so its range is empty and the hex view
  // selects nothing.
  outside.BitOffset = 41 * 8;
  outside.BitLength = 16;
  window_->SelectFieldBytes(&outside);
  EXPECT_FALSE(hex_->hasSelection());
  ZV_PACKET_FIELD_NODE overlong{};
  overlong.BitOffset = 30 * 8;
  overlong.BitLength = 100 * 8;
  window_->SelectFieldBytes(&overlong);
  // 100 bytes from byte 30 are cut at the frame's last byte, 40.
  EXPECT_EQ(HexSelection(), std::make_pair(qsizetype{30}, qsizetype{40}));
}

}  // namespace
}  // namespace zv::test

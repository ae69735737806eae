// The frame editor: a new frame's bytes and OK button, the size dialog, the checksum
// helper and the live decode linked to the hex editor.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "engine/capture/open_adapters.h"
#include "generator/data_frame_form.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/decode_tree_view.h"
#include "widgets/field_ranges.h"
#include "widgets/hex_editor.h"

namespace zv::test {
namespace {

// Ethernet, an IPv4 header whose checksum field is zero, a UDP header, padding.
const std::vector<uint8_t> kUdpFrame = {
    0x02, 0x5a, 0x56, 0x00, 0x00, 0x02, 0x02, 0x5a, 0x56, 0x00, 0x00, 0x01, 0x08, 0x00,  //
    0x45, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x00, 0x40, 0x11, 0x00, 0x00, 0xc0, 0xa8,  //
    0x00, 0x01, 0xc0, 0xa8, 0x00, 0x02,                                                  //
    0x04, 0xd2, 0x16, 0x2e, 0x00, 0x08, 0x00, 0x00,                                      //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The IPv4 header begins after the 14-byte Ethernet header.
constexpr qsizetype kIpHeaderStart = 14;

class DataFrameEditorTest : public MainWindowTest {
 protected:
  // The program has to be running before the editor is built, because the editor is parented to
  // form_ and Preset reads OpenAdapters().
  void SetUp() override {
    StartProgram();
    editor_ = std::make_unique<TDataFrameForm>(form_.get());
    // Not owned; the hex editor is a child widget of the editor.
    hex_ = Find<THexEditor>(editor_.get(), "DataHexEditor");
  }
  // Destroys the editor here, while the main form it was given still exists.
  void TearDown() override { editor_.reset(); }
  void Preset(const std::vector<uint8_t>& bytes) {
    // Presets the first open adapter, the description "udp" and these bytes.
    editor_->PresetFrame({OpenAdapters()[0], "udp", bytes});
  }
  // Converts to QByteArray so the result can be compared with hex_->data().
  QByteArray Bytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
  QString Label(const char* name) { return Find<QLabel>(editor_.get(), name)->text(); }
  // A negative first offset clears the selection. Otherwise first..last is selected inclusively,
  // so (14, 33) covers 20 bytes. The IP checksum action then runs on that selection.
  void ChecksumOf(qsizetype first, qsizetype last) {
    if (first < 0) {
      hex_->clearSelection();
    } else {
      hex_->select(first, last);
    }
    Find<QAction>(editor_.get(), "IPChecksum1")->trigger();
  }

  std::unique_ptr<TDataFrameForm> editor_;
  THexEditor* hex_ = nullptr;
};

TEST_F(DataFrameEditorTest, ANewFrameOffersAHundredZeroBytesAndOkWaitsForADescription) {
  EXPECT_EQ(editor_->windowTitle(), "Data Frame Editor");
  EXPECT_EQ(editor_->height(), TDataFrameForm::kCollapsedHeight);
  auto* adapters = Find<QComboBox>(editor_.get(), "NICComboBoxEx");
  ASSERT_EQ(adapters->count(), 1) << "one entry per open adapter";
  EXPECT_EQ(adapters->currentText(), "Emulated Adapter Zero");
  EXPECT_EQ(hex_->data(), QByteArray(100, '\0'));
  EXPECT_EQ(hex_->cursorPosition(), 0);
  EXPECT_EQ(Label("SizeLabel"), "100 bytes");
  auto* ok = Find<QPushButton>(editor_.get(), "OkBitBtn");
  // OK needs a description, an adapter and at least one byte; no description has been typed yet.
  EXPECT_FALSE(ok->isEnabled());
  QTest::keyClicks(Find<QLineEdit>(editor_.get(), "NameEdit"), "probe");
  EXPECT_TRUE(ok->isEnabled());
  // Index -1 leaves no adapter chosen.
  adapters->setCurrentIndex(-1);
  EXPECT_FALSE(ok->isEnabled()) << "no adapter";
  adapters->setCurrentIndex(0);
  // Empties the bytes while the description and adapter stay set.
  hex_->setData(QByteArray());
  hex_->setCursorPosition(0);
  EXPECT_FALSE(ok->isEnabled()) << "no bytes";
  // Calls the slot directly despite the disabled button, to show that it refuses on its own.
  editor_->OkBitBtnClick();
  EXPECT_EQ(editor_->result(), 0) << "the dialog stays open";
  EXPECT_TRUE(editor_->Result().Bytes.empty());
}

TEST_F(DataFrameEditorTest, TheSizeDialogCutsOrPadsTheBytes) {
  // 60 bytes: 14 + 20 + 8 + 18 of padding.
  Preset(kUdpFrame);  // 60 bytes
  struct Case { int size; QByteArray expected; };
  // The cases run in order on the same bytes. 40 keeps the first 40, then 100 pads those 40 with
  // 60 zeros, then 0 empties the frame. Each dialog offers the size left by the case before it.
  for (const Case& c : {Case{40, Bytes(kUdpFrame).left(40)}, Case{100, Bytes(kUdpFrame).left(40) + QByteArray(60, '\0')},
                        Case{0, QByteArray()}}) {
    QString shown;
    int offered = -1;
    // The handler has to be registered before the click that opens the modal dialog.
    OnNextModalDialog("TDataSizeForm", [&](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), "Data Size");
      shown = Find<QLabel>(dialog, "CurrentSizeLabel")->text();
      offered = Find<QSpinBox>(dialog, "DataSizeEdit")->value();
      EXPECT_EQ(Find<QSpinBox>(dialog, "DataSizeEdit")->maximum(), 65535);
      Find<QSpinBox>(dialog, "DataSizeEdit")->setValue(c.size);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const qsizetype before = hex_->size();
    Find<QPushButton>(editor_.get(), "SizeBitBtn")->click();
    EXPECT_EQ(shown, QString("%1 bytes").arg(before));
    EXPECT_EQ(offered, before);
    EXPECT_EQ(hex_->data(), c.expected) << c.size;
    EXPECT_EQ(Label("SizeLabel"), QString("%1 bytes").arg(c.size));
  }
}

TEST_F(DataFrameEditorTest, TheChecksumNeedsASelectionOfAtLeastTwentyBytes) {
  Preset(kUdpFrame);
  // Selects offsets 14–33, exactly the 20-byte IPv4 header. The result is only shown in the label;
  // the bytes stay unchanged.
  ChecksumOf(kIpHeaderStart, kIpHeaderStart + 19);
  EXPECT_EQ(Label("CrcLabel"), "CRC: 0x7df9");
  EXPECT_TRUE(messages_.Messages().empty());
  EXPECT_EQ(hex_->data(), Bytes(kUdpFrame)) << "the frame is not changed";

  struct Case { qsizetype first, last; const char* message; };
  // Offsets 14–32 are only 19 bytes. A cleared selection and a single byte (5, 5) both count as no
  // selection.
  for (Case c : {Case{kIpHeaderStart, kIpHeaderStart + 18, "Length of selected area must be large than 20(IP Header length)."},
                 Case{-1, -1, "Select an area before compute CRC."}, Case{5, 5, "Select an area before compute CRC."}}) {
    ChecksumOf(c.first, c.last);
    ASSERT_FALSE(messages_.Messages().empty());
    EXPECT_EQ(messages_.Messages().back().caption, "ERROR");
    EXPECT_EQ(messages_.Messages().back().text, c.message);
  }
  EXPECT_EQ(Label("CrcLabel"), "CRC: 0x7df9") << "refused ranges leave the label";
  auto* menu = Find<QMenu>(editor_.get(), "CRCPopupMenu");
  EXPECT_EQ(menu->actions().first()->text(), "IP Checksum");
}

TEST_F(DataFrameEditorTest, ExpandingDecodesTheBytesAndLinksTreeAndHex) {
  Preset(kUdpFrame);
  auto* tree = Find<QTreeWidget>(editor_.get(), "DataTreeView");
  auto* advance = Find<QPushButton>(editor_.get(), "AdvanceButton");
  EXPECT_EQ(advance->text(), "Analyze <<");
  EXPECT_FALSE(tree->isEnabled());
  EXPECT_EQ(tree->topLevelItemCount(), 0) << "no decode while collapsed";
  // Expanding enables the tree and fills it with the decode of the current bytes.
  advance->click();
  EXPECT_EQ(advance->text(), "Analyze >>");
  EXPECT_EQ(editor_->height(), TDataFrameForm::kExpandedHeight);
  EXPECT_TRUE(tree->isEnabled());
  ASSERT_GE(tree->topLevelItemCount(), 3) << "Ethernet, IP and UDP";
  const ZV_PACKET_FIELD_NODE* fields = DecodeTreeNode(tree->topLevelItem(0));
  ASSERT_NE(fields, nullptr);
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

  QColor text, background;
  hex_->byteColors(0, text, background);
  EXPECT_EQ(text, tree->topLevelItem(0)->foreground(0).color()) << "bytes take their protocol's colour";

  QTreeWidgetItem* ipNode = tree->topLevelItem(1);
  tree->setCurrentItem(ipNode);
  // The range is a first byte and a count, while the hex selection end is inclusive, hence first +
  // count - 1.
  ByteRange ipBytes = FieldSelectionBytes(*DecodeTreeNode(ipNode), kUdpFrame.size());
  EXPECT_EQ(hex_->selectionStart(), static_cast<qsizetype>(ipBytes.first));
  EXPECT_EQ(hex_->selectionEnd(), static_cast<qsizetype>(ipBytes.first + ipBytes.count - 1));
  EXPECT_EQ(tree->currentItem(), ipNode) << "the chosen node stays chosen";

  // Offset 23 is byte 9 of the IPv4 header. Moving the cursor there selects the smallest decoded
  // field that covers it, leaving the IP node.
  hex_->setCursorPosition(kIpHeaderStart + 9);  // the protocol field
  EXPECT_EQ(DecodeTreeNode(tree->currentItem()), SmallestFieldAt(fields, kIpHeaderStart + 9));
  EXPECT_NE(tree->currentItem(), ipNode);

  hex_->setCursorPosition(12);
  // Four hex digits typed at offset 12 overwrite both EtherType bytes with 0x88 0xb5. The tree is
  // decoded again and loses its IP and UDP nodes.
  QTest::keyClicks(hex_, "88b5");  // an EtherType no decoder follows
  EXPECT_EQ(hex_->data()[12], '\x88');
  EXPECT_LT(tree->topLevelItemCount(), 3) << "the decode follows the edit";

  // Collapsing again disables the tree and restores the short height.
  advance->click();
  EXPECT_EQ(advance->text(), "Analyze <<");
  EXPECT_EQ(editor_->height(), TDataFrameForm::kCollapsedHeight);
  EXPECT_FALSE(tree->isEnabled());
}

}  // namespace
}  // namespace zv::test

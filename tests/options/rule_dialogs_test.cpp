// The rule dialogs: the rule type, the protocol path and the data pattern editor.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "engine/dissection/protocol_registry.h"
#include "options/data_pattern_form.h"
#include "options/protocol_list_form.h"
#include "options/protocol_path_form.h"
#include "options/rule_type_form.h"
#include "tests/decoders/tcpip_fixture.h"
#include "tests/options/options_fixture.h"
#include "widgets/decode_tree_view.h"

namespace zv::test {
namespace {

// The fixture adds a lookup of decode tree items by field position to the options window fixture.
class RuleDialogs : public OptionsWindowTest {
 protected:
  // The decode tree item of the field of that protocol, bit offset and length.
  static QTreeWidgetItem* FieldItem(QTreeWidget* tree, const char* protocol, DWORD bitOffset, DWORD bitLength) {
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
      // Items that carry no field node yield null and are skipped.
      const ZV_PACKET_FIELD_NODE* node = DecodeTreeNode(*it);
      if (node != nullptr && node->Protocol == FindHandle(protocol) && node->BitOffset == bitOffset &&
          node->BitLength == bitLength) {
        return *it;
      }
    }
    ADD_FAILURE() << "no field of " << protocol << " at bit " << bitOffset;
    return nullptr;
  }
};

TEST_F(RuleDialogs, RuleTypeStartsOnTheNodesTypeAndKeepsItWithoutAChoice) {
  EXPECT_EQ(TRuleTypeForm(ZV_MATCH_PROTOCOL_PATH).MatchType(), ZV_MATCH_PROTOCOL_PATH);
  TRuleTypeForm pattern(ZV_MATCH_DATA_PATTERN);
  EXPECT_TRUE(Find<QRadioButton>(&pattern, "DataPatternRadio")->isChecked());
  // A match type of 7 is neither of the two known types: neither radio starts checked, and with no
  // choice made MatchType hands 7 back unchanged.
  TRuleTypeForm other(7);
  EXPECT_FALSE(Find<QRadioButton>(&other, "ProtocolPathRadio")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>(&other, "DataPatternRadio")->isChecked());
  EXPECT_EQ(other.MatchType(), 7);
}

TEST_F(RuleDialogs, ProtocolPathFindsTheNodesPathAndHandsItBack) {
  // A null node gives an empty path dialog whose OK stays disabled until a path is chosen, with
  // sub-protocols included by default.
  TProtocolPathForm empty(nullptr);
  EXPECT_FALSE(Find<QPushButton>(&empty, "OKBtn")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(&empty, "SubProtCheckBox")->isChecked());

  ZV_RULE_TREE node;
  node.ProtocolPath = {FindHandle("ETHERNET"), FindHandle("IP"), FindHandle("UDP")};
  node.IncludeSubProtocols = 0;
  TProtocolPathForm filled(&node);
  EXPECT_TRUE(Find<QPushButton>(&filled, "OKBtn")->isEnabled());
  // The path is shown as the protocol names, each preceded by a backslash.
  EXPECT_EQ(Find<QLabel>(&filled, "PathLabel")->text(), "Protocol Path: \\ETHERNET\\IP\\UDP");
  ZV_RULE_TREE fields;
  // GetRule copies both the path and the sub-protocol flag of 0 back unchanged.
  filled.GetRule(fields);
  EXPECT_EQ(fields.ProtocolPath, node.ProtocolPath);
  EXPECT_EQ(fields.IncludeSubProtocols, 0);
}

TEST_F(RuleDialogs, SetDataFromProtocolCountsFromTheProtocolsFirstByte) {
  packets_.Add(Udp{}.Frame());
  packets_.Add(Tcp{}.Frame());
  // With index 9 on a two-packet list, the dialog clamps to the last packet, index 1, the TCP
  // frame.
  packets_.selected = 9;  // beyond the list: the last packet is shown
  TDataPatternForm dialog(&packets_, nullptr);
  EXPECT_EQ(Find<QLabel>(&dialog, "PktLabel")->text(), "Pkt = 1");
  auto* tree = Find<QTreeWidget>(&dialog, "PacketTreeView");
  auto* setData = Find<QPushButton>(&dialog, "SetDataBtn");
  EXPECT_FALSE(setData->isEnabled());

  // The field at frame byte 36 is two bytes long. Set Data stays disabled until such a field is
  // selected.
  tree->setCurrentItem(FieldItem(tree, "TCP", 36 * 8, 16));
  ASSERT_TRUE(setData->isEnabled());
  Find<QRadioButton>(&dialog, "FromProtocolRadio")->setChecked(true);
  setData->click();
  // "From protocol" counts from the protocol's first byte: frame byte 36 minus the TCP start at
  // byte 34 gives 2. The length is 16 bits / 8 = 2 bytes.
  EXPECT_EQ(Find<QSpinBox>(&dialog, "OffsetEdit")->value(), 2);
  EXPECT_EQ(Find<QSpinBox>(&dialog, "LengthEdit")->value(), 2);
  EXPECT_EQ(Find<QLineEdit>(&dialog, "ProtocolEdit")->text(), "TCP");
  EXPECT_TRUE(Find<QLineEdit>(&dialog, "DescriptionEdit")->text().startsWith("(TCP)--"));

  Find<QRadioButton>(&dialog, "FromPacketRadio")->setChecked(true);
  setData->click();
  // "From packet" keeps the frame offset 36 and rewrites the description in the packet form.
  EXPECT_EQ(Find<QSpinBox>(&dialog, "OffsetEdit")->value(), 36);
  EXPECT_EQ(Find<QLineEdit>(&dialog, "DescriptionEdit")->text(), "From Packet, offset = 36, Length 2");
  ZV_RULE_TREE fields;
  dialog.GetRule(fields);
  EXPECT_EQ(fields.FromProtocol, ZV_PATTERN_FROM_PACKET);
  // A packet-relative rule carries no protocol, so the handle is cleared.
  EXPECT_EQ(fields.PatternProtocol, nullptr);
  EXPECT_EQ(fields.PatternOffset, 36u);
  // The pattern is the two selected bytes read from the frame at offset 36.
  EXPECT_EQ(fields.Pattern, (Bytes{0x00, 0x50}));

  Find<QPushButton>(&dialog, "PreviousBtn")->click();
  EXPECT_EQ(Find<QLabel>(&dialog, "PktLabel")->text(), "Pkt = 0");
  // At index 0, Previous leaves the index at 0 instead of stepping below the list.
  Find<QPushButton>(&dialog, "PreviousBtn")->click();
  EXPECT_EQ(Find<QLabel>(&dialog, "PktLabel")->text(), "Pkt = 0") << "stays within the list";
}

TEST_F(RuleDialogs, ProtocolListHandsBackTheSelectedProtocolAndADoubleClickActsAsOk) {
  TProtocolListForm dialog;
  dialog.show();
  auto* list = Find<QTreeWidget>(&dialog, "ProtocolListView");
  auto* ok = Find<QPushButton>(&dialog, "OKBtn");
  // The list has one top-level row for each registered protocol.
  ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(ProtocolRegistry().size()));
  EXPECT_EQ(list->headerItem()->text(1), "Descritpion");
  EXPECT_FALSE(ok->isEnabled());
  QTreeWidgetItem* udp = list->findItems("UDP", Qt::MatchExactly, 0).value(0);
  ASSERT_NE(udp, nullptr);
  EXPECT_EQ(udp->text(1), "User Datagram Protocol(UDP)");
  list->setCurrentItem(udp);
  EXPECT_TRUE(ok->isEnabled());
  // A double-click on a row accepts the dialog the way OK does, and Protocol() then returns that
  // row's handle.
  emit list->itemDoubleClicked(udp, 0);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Protocol(), FindHandle("UDP"));
}

TEST_F(RuleDialogs, WithoutPacketsTheBrowsingButtonsAreDisabled) {
  // packets_ is empty here, so there is nothing to browse and the tree stays empty.
  TDataPatternForm dialog(&packets_, nullptr);
  EXPECT_FALSE(Find<QPushButton>(&dialog, "PreviousBtn")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(&dialog, "NextBtn")->isEnabled());
  EXPECT_EQ(Find<QTreeWidget>(&dialog, "PacketTreeView")->topLevelItemCount(), 0);
}

TEST_F(RuleDialogs, OkChecksTheDescriptionThenTheProtocol) {
  TDataPatternForm dialog(&packets_, nullptr);
  dialog.show();
  auto* ok = Find<QPushButton>(&dialog, "OKBtn");
  // The description is checked first. The error keeps the dialog open.
  ok->click();
  EXPECT_TRUE(Shown("ERROR", "Please input this rule description!"));
  EXPECT_TRUE(dialog.isVisible());

  Find<QLineEdit>(&dialog, "DescriptionEdit")->setText("web");
  // With a description present, a protocol-relative rule still needs a protocol, and the dialog
  // stays open again.
  Find<QRadioButton>(&dialog, "FromProtocolRadio")->setChecked(true);
  ok->click();
  EXPECT_TRUE(Shown("ERROR", "Please select protocol!"));
  EXPECT_TRUE(dialog.isVisible());

  // A packet-relative rule needs no protocol, so OK now closes and accepts.
  Find<QRadioButton>(&dialog, "FromPacketRadio")->setChecked(true);
  ok->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RuleDialogs, ModifyFillsTheControlsFromTheNode) {
  ZV_RULE_TREE node;
  node.MatchType = ZV_MATCH_DATA_PATTERN;
  node.FromProtocol = ZV_PATTERN_FROM_PROTOCOL;
  node.PatternProtocol = FindHandle("UDP");
  node.PatternOffset = 2;
  node.Pattern = {0x00, 0x35, 0x01};
  node.RuleDescription = "dns";
  // Editing an existing node fills the controls from it. The length spin box shows the pattern
  // size, 3 bytes.
  TDataPatternForm dialog(&packets_, &node);
  EXPECT_TRUE(Find<QRadioButton>(&dialog, "FromProtocolRadio")->isChecked());
  // The protocol field is enabled only because the node is protocol-relative.
  EXPECT_TRUE(Find<QLineEdit>(&dialog, "ProtocolEdit")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(&dialog, "ProtocolEdit")->text(), "UDP");
  EXPECT_EQ(Find<QSpinBox>(&dialog, "LengthEdit")->value(), 3);
  ZV_RULE_TREE fields;
  // Unedited controls hand back exactly the node's values.
  dialog.GetRule(fields);
  EXPECT_EQ(fields.PatternProtocol, node.PatternProtocol);
  EXPECT_EQ(fields.PatternOffset, 2u);
  EXPECT_EQ(fields.Pattern, node.Pattern);
  EXPECT_EQ(fields.RuleDescription, "dns");
}

}  // namespace
}  // namespace zv::test

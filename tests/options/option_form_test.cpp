// The options window's pages: edits stay in the window until Apply, which installs them
// all and saves the profile; Cancel changes nothing.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "engine/addressbook/address_book.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/profiles/filter_tables.h"
#include "engine/profiles/profile_actions.h"
#include "engine/profiles/profile_file.h"
#include "engine/profiles/protocol_enable.h"
#include "engine/profiles/rule_tree.h"
#include "tests/options/options_fixture.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// Colours are DWORDs with red in the lowest byte, as the QColor built from the low byte upward at
// the end of this file shows.
constexpr DWORD kRed = 0x0000FF;

// Builds a table entry whose stations are the any-MAC address and a named station "server". The
// mode argument defaults to 0, which the entry list shows as Include.
ZV_ETHERNET_FILTER EthernetEntry(WORD filterType, BYTE mode = 0) {
  ZV_ETHERNET_FILTER entry{};
  entry.Mode = mode;
  entry.Station1 = MakeNetworkAddress(ZV_ADDRESS_MAC, ZV_ADDRESS_ANY, nullptr, "Any MAC Address", "");
  entry.Station2 = MakeNetworkAddress(ZV_ADDRESS_MAC, 0, kStationA.data(), "server", "");
  entry.Direction = 1;
  entry.FilterType = filterType;
  return entry;
}

// Appends every child and grandchild of the item depth first, each before its own children, and
// never the item itself.
void Descendants(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& all) {
  for (int i = 0; i < item->childCount(); ++i) {
    all.push_back(item->child(i));
    Descendants(item->child(i), all);
  }
}

class OptionForm : public OptionsWindowTest {
 protected:
  // Relies on the colour page listing the protocols in the same order as ProtocolRegistry, so a
  // registry index is the list row.
  int RowOf(const char* protocolName) {
    const std::vector<PROTOCOL_HANDLE>& protocols = ProtocolRegistry();
    for (size_t i = 0; i < protocols.size(); ++i) {
      if (std::string(protocols[i]->ProtocolName) == protocolName) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no protocol " << protocolName;
    return -1;
  }
  // Chooses a colour for a protocol on the "Color" page as a user does.
  void ColourProtocol(const char* protocolName, DWORD colour) {
    Find<QListWidget>(form_.get(), "ProtocolListBox")->setCurrentRow(RowOf(protocolName));
    auto* colours = Find<QComboBox>(form_.get(), "ProtocolColorList");
    // The colour has to be in the box as item data already. If it is not, the ASSERT leaves only
    // this helper, and the test's later checks fail.
    int index = colours->findData(QVariant::fromValue(colour));
    ASSERT_GE(index, 0);
    colours->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which the form listens to, so the signal is sent by
    // hand as a user's pick would send it.
    emit colours->activated(index);
  }
  static DWORD ColourOf(const char* protocolName) {
    return ProtocolRecord(FindHandle(protocolName))->Attributes.TextColor;
  }
  // Turns a chain of decoder names into a handle path and reads that node's Disabled flag. 0xFF is
  // returned only when the node is missing.
  static BYTE DisabledOf(std::initializer_list<const char*> names) {
    std::vector<PROTOCOL_HANDLE> path;
    for (const char* name : names) path.push_back(FindHandle(name));
    ZV_PROTOCOL_NODE* node = FindProtocolNode(path.data(), path.size());
    EXPECT_NE(node, nullptr);
    return node == nullptr ? 0xFF : node->Attributes.Disabled;
  }
  QPushButton* ApplyButton() { return Find<QPushButton>(form_.get(), "ApplyBtn"); }
  QListWidget* Families() { return Find<QListWidget>(form_.get(), "FilterListBox"); }
  QTableWidget* Entries() { return Find<QTableWidget>(form_.get(), "FilterListView"); }
  // Puts a table into the Ethernet decoder with its switch on, before the window opens.
  static void UseEthernetTable(const std::vector<ZV_ETHERNET_FILTER>& entries) {
    PROTOCOL_HANDLE ethernet = FindFilterProtocol("ETHERNET");
    ASSERT_NE(ethernet, nullptr);
    ASSERT_EQ(SetFilterTable(ethernet, entries), PS_SUCCESS);
    ASSERT_EQ(SetFilterEnable(ethernet, 1), PS_SUCCESS);
  }
};

TEST_F(OptionForm, ApplyStaysDisabledUntilTheFirstEditAndCancelChangesNothing) {
  UseEthernetTable({EthernetEntry(0x0800)});
  InstallRuleTree(IpPathRule());
  // Both the file on disk and the settings serialised in memory are recorded, so Cancel can be
  // checked against each.
  std::vector<BYTE> fileBefore = ReadBytes(DefaultProfilePath());
  std::vector<BYTE> settingsBefore = BuildProfileBytes();
  OpenWindow();
  EXPECT_FALSE(ApplyButton()->isEnabled());
  EXPECT_FALSE(form_->Modified());

  ColourProtocol("IP", kRed);
  EXPECT_TRUE(ApplyButton()->isEnabled());
  ProtocolItem("Transmission Control Protocol(TCP)")->setCheckState(0, Qt::Unchecked);
  Families()->setCurrentRow(0);
  Entries()->selectRow(0);
  Press("FilterDelBtn");
  Families()->item(0)->setCheckState(Qt::Unchecked);
  Find<QTreeWidget>(form_.get(), "RuleTreeView")->setCurrentItem(RuleItem({}));
  Press("RuleToggleBtn");
  // By now every page has a pending edit: colour, protocol tree, entry table, family switch and
  // rule tree.
  Press("CancelBtn");

  EXPECT_FALSE(form_->isVisible());
  // The serialised settings are compared whole, so any change from a single page would show here.
  EXPECT_EQ(BuildProfileBytes(), settingsBefore) << "colours, flags, tables, switches and rules as before";
  EXPECT_EQ(ReadBytes(DefaultProfilePath()), fileBefore);
}

TEST_F(OptionForm, ACustomColourFromTheColourDialogBecomesTheListsChoice) {
  OpenWindow();
  auto* list = Find<QListWidget>(form_.get(), "ProtocolListBox");
  auto* colours = Find<QComboBox>(form_.get(), "ProtocolColorList");
  EXPECT_EQ(colours->currentIndex(), -1) << "no colour chosen at first";
  list->setCurrentRow(RowOf("UDP"));
  // Choosing the last colour item opens the colour dialog. This handler answers it with the colour
  // 0x12, 0x34, 0x56.
  OnNextModalDialog("ColorDialog", [](QWidget* dialog) {
    auto* chooser = qobject_cast<QColorDialog*>(dialog);
    ASSERT_NE(chooser, nullptr);
    chooser->setCurrentColor(QColor(0x12, 0x34, 0x56));
    chooser->accept();
  });
  int custom = colours->count() - 1;
  colours->setCurrentIndex(custom);
  emit colours->activated(custom);
  // QColor(0x12, 0x34, 0x56) is stored red-lowest as 0x563412, which becomes the item's text.
  EXPECT_EQ(colours->currentText(), "0x563412");
  EXPECT_EQ(list->item(RowOf("UDP"))->foreground().color(), QColor(0x12, 0x34, 0x56));
  EXPECT_TRUE(form_->Modified());
  Press("OKBtn");
  EXPECT_EQ(ColourOf("UDP"), 0x563412u);
}

TEST_F(OptionForm, ProtocolTreeChecksCascadeDownOnUncheckAndUpOnCheck) {
  OpenWindow();
  QTreeWidgetItem* ip = ProtocolItem("Internet Protocol(IP)");
  ASSERT_NE(ip, nullptr);
  ip->setCheckState(0, Qt::Unchecked);
  std::vector<QTreeWidgetItem*> below;
  Descendants(ip, below);
  ASSERT_FALSE(below.empty());
  for (QTreeWidgetItem* item : below) {
    EXPECT_EQ(item->checkState(0), Qt::Unchecked) << item->text(0).toStdString();
    EXPECT_FALSE(item->font(0).bold());
  }

  // Goes from the last descendant down its first children to a leaf, so the check starts from the
  // deepest item on that branch.
  QTreeWidgetItem* leaf = below.back();
  while (leaf->childCount() > 0) leaf = leaf->child(0);
  leaf->setCheckState(0, Qt::Checked);
  // Checking a leaf checks and bolds every ancestor up to the top-level item, re-checking IP,
  // which was unchecked above.
  for (QTreeWidgetItem* item = leaf; item != nullptr; item = item->parent()) {
    EXPECT_EQ(item->checkState(0), Qt::Checked) << item->text(0).toStdString();
    EXPECT_TRUE(item->font(0).bold());
  }
  EXPECT_EQ(ProtocolItem("Ethernet")->checkState(0), Qt::Checked);
  EXPECT_TRUE(form_->Modified());
}

TEST_F(OptionForm, EntryListShowsTheTypeNamesOfItsFamilyAndOnlyWhileItIsSwitchedOn) {
  UseEthernetTable({EthernetEntry(0x0800), EthernetEntry(0x9999, 1), EthernetEntry(0)});
  OpenWindow();
  ASSERT_GE(Families()->count(), 1);
  EXPECT_EQ(Families()->item(0)->text(), "Ethernet");
  EXPECT_TRUE(Entries()->isHidden()) << "no family shown at first";

  Families()->setCurrentRow(0);
  ASSERT_FALSE(Entries()->isHidden());
  ASSERT_EQ(Entries()->columnCount(), 5);
  EXPECT_EQ(Entries()->horizontalHeaderItem(4)->text(), "Ether Type");
  ASSERT_EQ(Entries()->rowCount(), 3);
  // A table type shows only its name, "Internet Protocol", without the number. An unlisted type is
  // shown in hex, and type 0 as "Any(0)".
  EXPECT_EQ(Entries()->item(0, 4)->text(), "Internet Protocol");
  EXPECT_EQ(Entries()->item(1, 4)->text(), "0x9999");
  EXPECT_EQ(Entries()->item(2, 4)->text(), "Any(0)");
  EXPECT_EQ(Entries()->item(0, 0)->text(), "Any MAC Address(Any MAC Address)");
  EXPECT_EQ(Entries()->item(0, 2)->text(), "server(00:11:22:33:44:55)");
  EXPECT_EQ(Entries()->item(0, 3)->text(), "Include");
  EXPECT_EQ(Entries()->item(1, 3)->text(), "Exclude");

  // Row 1 is the 0x9999 Exclude entry. Deleting it asks no question, so the message list stays
  // empty.
  Entries()->selectRow(1);
  Press("FilterDelBtn");
  EXPECT_EQ(Entries()->rowCount(), 2) << "removed at once, without a question";
  EXPECT_TRUE(messages_.empty());

  // Unchecking the family hides both the entry list and its Add button.
  Families()->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(Entries()->isHidden());
  EXPECT_TRUE(Find<QToolButton>(form_.get(), "FilterAddBtn")->isHidden());
  EXPECT_EQ(Find<QToolButton>(form_.get(), "FilterAddBtn")->toolTip(), "Add");
  EXPECT_EQ(Find<QToolButton>(form_.get(), "FilterModifyBtn")->toolTip(), "Modify");
}

TEST_F(OptionForm, PlusAndModifyOpenTheFamilysEntryDialog) {
  UseEthernetTable({EthernetEntry(0x0800)});
  OpenWindow();
  Families()->setCurrentRow(0);
  // The Add button opens the family's own entry dialog, and Cancel leaves both the table and the
  // Modified flag as they were.
  OnNextModalDialog("TMacAddrAddForm", [](QWidget* dialog) { Find<QPushButton>(dialog, "CancelBtn")->click(); });
  Press("FilterAddBtn");
  EXPECT_EQ(Entries()->rowCount(), 1) << "Cancel adds nothing";
  EXPECT_FALSE(form_->Modified());

  // Modify works on the selected row. The dialog is filled from it, so only the Include/Exclude
  // choice changes.
  Entries()->selectRow(0);
  OnNextModalDialog("TMacAddrAddForm", [](QWidget* dialog) {
    Find<QRadioButton>(dialog, "ExcludeRadioBtn")->setChecked(true);
    Find<QPushButton>(dialog, "OKBtn")->click();
  });
  Press("FilterModifyBtn");
  ASSERT_EQ(Entries()->rowCount(), 1);
  EXPECT_EQ(Entries()->item(0, 3)->text(), "Exclude");
  EXPECT_EQ(Entries()->item(0, 2)->text(), "server(00:11:22:33:44:55)") << "filled from the entry";
  EXPECT_TRUE(form_->Modified());
}

TEST_F(OptionForm, ApplyInstallsEveryPageAndSavesTheProfile) {
  UseEthernetTable({EthernetEntry(0x0800), EthernetEntry(0x0806)});
  InstallRuleTree(IpPathRule());
  OpenWindow();
  ColourProtocol("IP", kRed);
  Find<QListWidget>(form_.get(), "ProtocolListBox")->setCurrentRow(RowOf("IP"));
  Find<QCheckBox>(form_.get(), "ProtocolCheckBox")->click();
  ProtocolItem("Transmission Control Protocol(TCP)")->setCheckState(0, Qt::Unchecked);
  Families()->setCurrentRow(0);
  Entries()->selectRow(0);
  Press("FilterDelBtn");
  Families()->item(0)->setCheckState(Qt::Unchecked);
  Find<QTreeWidget>(form_.get(), "RuleTreeView")->setCurrentItem(RuleItem({}));
  Press("RuleToggleBtn");
  // Apply comes after an edit on every page, so one press must install all of them.
  Press("ApplyBtn");

  EXPECT_FALSE(ApplyButton()->isEnabled());
  // The refresh callback given to the form runs once per successful save.
  EXPECT_EQ(profileBoxRefreshes_, 1);
  // Checks the installed settings. It runs twice: once after Apply, and again after the profile
  // file is reloaded over changed settings. An ASSERT inside it leaves only the lambda.
  auto expectInstalled = [] {
    EXPECT_EQ(ColourOf("IP"), kRed);
    EXPECT_EQ(ProtocolRecord(FindHandle("IP"))->Attributes.MarkSubProtocols, 1);
    EXPECT_EQ(DisabledOf({"ETHERNET", "IP", "TCP"}), 1);
    EXPECT_EQ(DisabledOf({"ETHERNET", "IP"}), 0);
    std::vector<ZV_ETHERNET_FILTER> table;
    PROTOCOL_HANDLE ethernet = FindFilterProtocol("ETHERNET");
    ASSERT_TRUE(GetFilterTable(ethernet, table));
    ASSERT_EQ(table.size(), 1u);
    WORD type = table[0].FilterType;  // a packed field
    EXPECT_EQ(type, 0x0806);
    DWORD enabled = 1;
    ASSERT_TRUE(GetFilterEnable(ethernet, &enabled));
    EXPECT_EQ(enabled, 0u);
    const ZV_RULE_TREE* rules = GetRuleTree();
    ASSERT_NE(rules, nullptr);
    // The toggle on the root leaves the filter leaf on the true branch and the pass leaf on the
    // false branch.
    EXPECT_EQ(rules->TrueBranch, RuleFilterLeaf());
    EXPECT_EQ(rules->FalseBranch, RulePassLeaf());
  };
  expectInstalled();
  // The installed tree and the window's tree are separate objects, so later edits in the window do
  // not reach the engine before Apply.
  EXPECT_NE(GetRuleTree(), form_->WorkingRuleTree()) << "the window keeps its own copy";

  // The file holds the same: load it over other settings.
  ProtocolRecord(FindHandle("IP"))->Attributes.TextColor = 0;
  // Clears the colour, the rule tree and the table, so passing the checks again can only come from
  // what the file holds.
  InstallRuleTree(nullptr);
  ASSERT_EQ(SetFilterTable(FindFilterProtocol("ETHERNET"), {}), PS_SUCCESS);
  ASSERT_EQ(LoadProfileFile(DefaultProfilePath()), PS_SUCCESS);
  expectInstalled();
}

TEST_F(OptionForm, AProfileFileThatCannotBeSavedKeepsTheEditsPendingAndTheWindowOpen) {
  OpenWindow();
  // With a directory at the profile's path, the save fails for both Apply and OK.
  BlockDefaultProfileFile();
  ColourProtocol("IP", kRed);
  for (const char* button : {"ApplyBtn", "OKBtn"}) {
    messages_.clear();
    Press(button);
    EXPECT_TRUE(Shown("ERROR", "Operation failure!")) << button;
    EXPECT_TRUE(form_->isVisible()) << button;
    EXPECT_TRUE(form_->Modified()) << button;
    EXPECT_TRUE(ApplyButton()->isEnabled()) << button;
    // The settings are installed before the save is tried, so a failed save still leaves them in
    // force and keeps them pending.
    EXPECT_EQ(ColourOf("IP"), kRed) << "the settings are in force";
  }
  EXPECT_EQ(profileBoxRefreshes_, 0);

  // Removing the empty directory lets the next OK save the file and close the window.
  std::filesystem::remove(DefaultProfilePath());
  Press("OKBtn");
  EXPECT_FALSE(form_->isVisible()) << "saved on the next try";
  EXPECT_FALSE(ReadBytes(DefaultProfilePath()).empty());
}

TEST_F(OptionForm, RestoreBringsBackTheFactoryProfileAndReloadsTheWindow) {
  DWORD factoryColour = ColourOf("IP");
  // The saved Default profile now differs from the factory one in IP's colour, so Restore has to
  // return to the factory profile, not to this file.
  ProtocolRecord(FindHandle("IP"))->Attributes.TextColor = 0x123456;
  ASSERT_EQ(SaveCurrentProfile(), PS_SUCCESS);
  OpenWindow();
  ColourProtocol("TCP", kRed);
  // Restore drops the pending TCP colour edit, installs the factory settings and reloads the
  // window, which turns Apply off.
  Press("RestoreBtn");
  EXPECT_EQ(ColourOf("IP"), factoryColour);
  EXPECT_NE(ColourOf("TCP"), kRed);
  EXPECT_FALSE(ApplyButton()->isEnabled());
  auto* list = Find<QListWidget>(form_.get(), "ProtocolListBox");
  // The list item's colour is built from the stored DWORD with the lowest byte as red.
  EXPECT_EQ(list->item(RowOf("IP"))->foreground().color(), QColor(factoryColour & 0xFF, (factoryColour >> 8) & 0xFF,
                                                                    (factoryColour >> 16) & 0xFF));
}

}  // namespace
}  // namespace zv::test

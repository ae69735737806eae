// The "Data Pattern" page: inserting, deleting and toggling rule nodes on the window's
// working copy of the rule tree, through the rule type and protocol path dialogs.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "engine/profiles/rule_tree.h"
#include "tests/options/options_fixture.h"

namespace zv::test {
namespace {

// The fixture drives the rule tree view of the options window. Items are addressed through
// RuleItem paths of child indexes, where {} is the root.
class RulePage : public OptionsWindowTest {
 protected:
  QTreeWidget* View() { return Find<QTreeWidget>(form_.get(), "RuleTreeView"); }
  void Select(QTreeWidgetItem* item) { View()->setCurrentItem(item); }

  // Presses "&Insert" and answers the rule type dialog with "MATCH Protocol Path" and the
  // protocol path dialog with the \ETHERNET\IP node.
  void InsertIpPathRule() {
    // Set inside the path dialog handler to whether OK was enabled once the IP row was chosen, so
    // the test fails if no such row was found.
    bool pathChosen = false;
    OnNextModalDialog("TRuleTypeForm", [&pathChosen](QWidget* typeDialog) {
      // The path dialog opens only after the type dialog's OK, so its handler is registered inside
      // the type handler, before that OK is clicked.
      OnNextModalDialog("TProtocolPathForm", [&pathChosen](QWidget* pathDialog) {
        auto* tree = Find<QTreeWidget>(pathDialog, "ProtocolTreeView");
        // The first top-level row is taken as the Ethernet node. Its children are matched by their
        // display text, not by protocol name.
        QTreeWidgetItem* ethernet = tree->topLevelItem(0);
        for (int i = 0; i < ethernet->childCount(); ++i) {
          if (ethernet->child(i)->text(0) == "Internet Protocol(IP)") tree->setCurrentItem(ethernet->child(i));
        }
        auto* ok = Find<QPushButton>(pathDialog, "OKBtn");
        pathChosen = ok->isEnabled();
        ok->click();
      });
      Find<QPushButton>(typeDialog, "OKBtn")->click();
    });
    Press("RuleInsertBtn");
    EXPECT_TRUE(pathChosen);
  }
};

TEST_F(RulePage, InsertOnTheFilterLeafOfATestNodePutsTheNewTestInItsPlace) {
  InstallRuleTree(IpPathRule());
  OpenWindow();
  ASSERT_EQ(RuleLines(), (std::vector<std::string>{"MATCH Protocol Path: \\ETHERNET\\IP", "  PASS", "  FILTER"}));
  // {1} is the root's second child, the FILTER leaf of the false branch. The new test takes the
  // leaf's place and gets its own PASS and FILTER leaves.
  Select(RuleItem({1}));
  InsertIpPathRule();
  EXPECT_EQ(RuleLines(), (std::vector<std::string>{"MATCH Protocol Path: \\ETHERNET\\IP", "  PASS",
                                                   "  MATCH Protocol Path: \\ETHERNET\\IP", "    PASS", "    FILTER"}));
  EXPECT_TRUE(form_->Modified());
  ASSERT_NE(GetRuleTree(), nullptr);
  // The insert changes only the window's working copy. The engine's false branch still points at
  // the shared FILTER leaf.
  EXPECT_EQ(GetRuleTree()->FalseBranch, RuleFilterLeaf()) << "the engine's tree waits for Apply";
}

TEST_F(RulePage, DeletingTheRootEmptiesThePageAndInsertWithNothingSelectedMakesANewRoot) {
  InstallRuleTree(IpPathRule());
  OpenWindow();
  Select(RuleItem({}));
  // Deleting the root asks first. With the default yes it removes the whole tree, leaving a null
  // working tree and an empty view.
  Press("RuleDeleteBtn");
  EXPECT_TRUE(Asked("Do you really delete this rule node?"));
  EXPECT_TRUE(RuleLines().empty());
  EXPECT_EQ(form_->WorkingRuleTree(), nullptr);

  // With no tree, the inserted node becomes the new root with its own PASS and FILTER leaves.
  InsertIpPathRule();
  EXPECT_EQ(RuleLines(), (std::vector<std::string>{"MATCH Protocol Path: \\ETHERNET\\IP", "  PASS", "  FILTER"}));
  ASSERT_NE(form_->WorkingRuleTree(), nullptr);
  std::vector<PROTOCOL_HANDLE> ipPath = {FindHandle("ETHERNET"), FindHandle("IP")};
  EXPECT_EQ(form_->WorkingRuleTree()->ProtocolPath, ipPath);
  // IncludeSubProtocols is 1 here; the IP path dialog has sub-protocols checked by default.
  EXPECT_EQ(form_->WorkingRuleTree()->IncludeSubProtocols, 1);
}

TEST_F(RulePage, DeleteRefusesLeavesAndKeepsTheNodeWhenTheQuestionIsCancelled) {
  InstallRuleTree(IpPathRule());
  OpenWindow();
  // {0} is the PASS leaf. Leaves cannot be deleted, so the error is shown without a question.
  Select(RuleItem({0}));
  Press("RuleDeleteBtn");
  EXPECT_TRUE(Shown("ERROR", "Can't delete FILTER or PASS rule node!"));
  EXPECT_FALSE(Asked("Do you really delete this rule node?"));

  // Cancelling the question at the root leaves all three lines and does not mark the form
  // modified.
  answer_ = false;
  Select(RuleItem({}));
  Press("RuleDeleteBtn");
  EXPECT_TRUE(Asked("Do you really delete this rule node?"));
  EXPECT_EQ(RuleLines().size(), 3u);
  EXPECT_FALSE(form_->Modified());
}

TEST_F(RulePage, ToggleExchangesTheBranches) {
  InstallRuleTree(IpPathRule());
  OpenWindow();
  Select(RuleItem({}));
  // Toggling a test node swaps its branches, so FILTER is listed first and becomes the true
  // branch.
  Press("RuleToggleBtn");
  EXPECT_EQ(RuleLines(), (std::vector<std::string>{"MATCH Protocol Path: \\ETHERNET\\IP", "  FILTER", "  PASS"}));
  EXPECT_EQ(form_->WorkingRuleTree()->TrueBranch, RuleFilterLeaf());
  Select(RuleItem({0}));
  Press("RuleToggleBtn");
  // Toggling a leaf changes nothing: the line at index 1 still reads FILTER.
  EXPECT_EQ(RuleLines()[1], "  FILTER") << "leaves are not toggled";
}

TEST_F(RulePage, ModifyToAnotherTypeOpensThatTypesDialogEmptyAndKeepsTheBranches) {
  ZV_RULE_TREE* root = IpPathRule();
  // The branches are swapped before the window opens, so the test can see that modifying keeps
  // this non-default order.
  ToggleRuleNode(root);
  InstallRuleTree(root);
  OpenWindow();
  Select(RuleItem({}));
  bool startedEmpty = false;
  OnNextModalDialog("TRuleTypeForm", [&startedEmpty](QWidget* typeDialog) {
    // The type dialog starts on the node's current type. Choosing another type opens that type's
    // dialog with nothing filled in.
    EXPECT_TRUE(Find<QRadioButton>(typeDialog, "ProtocolPathRadio")->isChecked()) << "starts on the node's type";
    OnNextModalDialog("TDataPatternForm", [&startedEmpty](QWidget* patternDialog) {
      auto* description = Find<QLineEdit>(patternDialog, "DescriptionEdit");
      startedEmpty = description->text().isEmpty();
      description->setText("magic");
      Find<QPushButton>(patternDialog, "OKBtn")->click();
    });
    Find<QRadioButton>(typeDialog, "DataPatternRadio")->setChecked(true);
    Find<QPushButton>(typeDialog, "OKBtn")->click();
  });
  Press("RuleModifyBtn");
  EXPECT_TRUE(startedEmpty);
  // The node now shows the data pattern description, and the swapped branches are kept as they
  // were.
  EXPECT_EQ(RuleLines(), (std::vector<std::string>{"MATCH Data Pattern: magic", "  FILTER", "  PASS"}));
  EXPECT_EQ(form_->WorkingRuleTree()->MatchType, ZV_MATCH_DATA_PATTERN);
  EXPECT_TRUE(form_->Modified());
}

TEST_F(RulePage, CancellingTheRuleTypeDialogInsertsNothing) {
  OpenWindow();
  // Cancel on the first dialog ends the insert before any path dialog is opened.
  OnNextModalDialog("TRuleTypeForm", [](QWidget* dialog) { Find<QPushButton>(dialog, "CancelBtn")->click(); });
  Press("RuleInsertBtn");
  EXPECT_TRUE(RuleLines().empty());
  EXPECT_FALSE(form_->Modified());
}

}  // namespace
}  // namespace zv::test

// The "Data Pattern" page: the working copy of the rule tree. Every item stands for a
// position of the tree (the root, or one branch of a test node), so the view is simply
// rebuilt after each structural edit.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/core/status.h"
#include "options/data_pattern_form.h"
#include "options/option_form.h"
#include "options/option_images.h"
#include "options/protocol_path_form.h"
#include "options/rule_type_form.h"

namespace {

// An item stores a position, never the node itself. The position is the parent node's address
// (null for the root) plus which branch of that parent the item is. This lets a freshly rebuilt
// view be searched for the same place.
constexpr int kParentRole = Qt::UserRole;
constexpr int kFalseBranchRole = Qt::UserRole + 1;

QTreeWidgetItem* RuleItem(ZV_RULE_TREE* node, const RULE_TREE_POSITION& position) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(FormatRuleNode(node)));
  item->setData(0, kParentRole, QVariant::fromValue(reinterpret_cast<quintptr>(position.Parent)));
  item->setData(0, kFalseBranchRole, position.FalseBranch);
  if (position.Parent != nullptr) {
    // The root has no parent test, so it gets no legend picture.
    item->setIcon(0, OptionImage(position.FalseBranch ? kFalseBranchImage : kTrueBranchImage));
  }
  return item;
}

RULE_TREE_POSITION PositionOf(const QTreeWidgetItem* item) {
  return {reinterpret_cast<ZV_RULE_TREE*>(item->data(0, kParentRole).value<quintptr>()),
          item->data(0, kFalseBranchRole).toBool()};
}

// Positions compare by parent address and branch only. The root position {} (null parent, true
// branch) matches only another root position.
bool SamePosition(const RULE_TREE_POSITION& a, const RULE_TREE_POSITION& b) {
  return a.Parent == b.Parent && a.FalseBranch == b.FalseBranch;
}

QTreeWidgetItem* FindPositionItem(QTreeWidgetItem* item, const RULE_TREE_POSITION& position) {
  // This is a depth-first search returning the first match. AddRuleItems creates each parent and
  // branch pair once, so a position occurs at most once in the view.
  if (SamePosition(PositionOf(item), position)) return item;
  for (int i = 0; i < item->childCount(); ++i) {
    if (QTreeWidgetItem* found = FindPositionItem(item->child(i), position)) return found;
  }
  return nullptr;
}

QPushButton* RuleButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QWidget* LegendRow(QWidget* parent, int image, const char* text) {
  auto* row = new QWidget(parent);
  auto* picture = new QLabel(row);
  picture->setPixmap(OptionImage(image).pixmap(16, 16));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(picture);
  layout->addWidget(new QLabel(text, row), 1);
  return row;
}

}  // namespace

QWidget* TOptionForm::CreateRulePage() {
  auto* page = new QWidget;
  RuleTreeView = new QTreeWidget(page);
  RuleTreeView->setObjectName("RuleTreeView");
  RuleTreeView->setHeaderHidden(true);
  RuleTreeView->setRootIsDecorated(true);
  RuleTreeView->setExpandsOnDoubleClick(true);
  RuleTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QPushButton* insert = RuleButton(page, "RuleInsertBtn", "&Insert");
  QPushButton* modify = RuleButton(page, "RuleModifyBtn", "&Modify");
  QPushButton* remove = RuleButton(page, "RuleDeleteBtn", "&Delete");
  QPushButton* toggle = RuleButton(page, "RuleToggleBtn", "&Toggle");
  connect(insert, &QPushButton::clicked, this, &TOptionForm::RuleInsertBtnClick);
  connect(modify, &QPushButton::clicked, this, &TOptionForm::RuleModifyBtnClick);
  connect(remove, &QPushButton::clicked, this, &TOptionForm::RuleDeleteBtnClick);
  connect(toggle, &QPushButton::clicked, this, &TOptionForm::RuleToggleBtnClick);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {insert, modify, remove, toggle}) buttons->addWidget(button);
  buttons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(RuleTreeView, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(top, 1);
  layout->addWidget(LegendRow(page, kTrueBranchImage, "Indicates parent express value is true."));
  layout->addWidget(LegendRow(page, kFalseBranchImage, "Indicates parent express value is false."));
  return page;
}

void TOptionForm::LoadRuleTree() {
  // The tree is a duplicate, so edits reach the engine only through Apply. A tree that is only a
  // leaf counts as no tree, which leaves Insert to create the root.
  ruleTree_ = DuplicateRuleTree(GetRuleTree());
  if (IsRuleLeaf(ruleTree_)) ruleTree_ = nullptr;
  RebuildRuleView(nullptr);
}

void TOptionForm::RebuildRuleView(const RULE_TREE_POSITION* select) {
  RuleTreeView->clear();
  // With no tree the view stays empty, nothing can be selected, and only Insert acts.
  if (ruleTree_ == nullptr) return;
  QTreeWidgetItem* root = RuleItem(ruleTree_, RULE_TREE_POSITION{});
  RuleTreeView->addTopLevelItem(root);
  AddRuleItems(root, ruleTree_);
  RuleTreeView->expandAll();
  // The selection is passed as a position rather than an item because clear() has deleted every
  // old item. The item now at that position, if there is one, becomes current.
  QTreeWidgetItem* selected = select == nullptr ? nullptr : FindPositionItem(root, *select);
  if (selected != nullptr) RuleTreeView->setCurrentItem(selected);
}

void TOptionForm::AddRuleItems(QTreeWidgetItem* parent, ZV_RULE_TREE* node) {
  // A leaf or null node ends the recursion. Each test node gets exactly two children, the true
  // branch first and then the false branch.
  if (IsRuleLeaf(node) || node == nullptr) return;
  for (bool falseBranch : {false, true}) {
    ZV_RULE_TREE* branch = falseBranch ? node->FalseBranch : node->TrueBranch;
    QTreeWidgetItem* item = RuleItem(branch, RULE_TREE_POSITION{node, falseBranch});
    parent->addChild(item);
    AddRuleItems(item, branch);
  }
}

bool TOptionForm::SelectedRulePosition(RULE_TREE_POSITION* position) const {
  QTreeWidgetItem* item = RuleTreeView->currentItem();
  // An item can stay current after its selection is cleared, so a current but unselected item
  // counts as no choice.
  if (item == nullptr || !item->isSelected()) return false;
  *position = PositionOf(item);
  return true;
}

bool TOptionForm::EditRuleFields(ZV_RULE_TREE& fields, const ZV_RULE_TREE* existing) {
  // A new rule starts on the protocol path type, while an edit starts on the node's own type.
  TRuleTypeForm typeForm(existing == nullptr ? ZV_MATCH_PROTOCOL_PATH : existing->MatchType, this);
  if (typeForm.exec() != QDialog::Accepted) return false;
  LONG matchType = typeForm.MatchType();
  // The old values prefill the next dialog only when the type is unchanged. Switching the type
  // opens that type's dialog blank.
  const ZV_RULE_TREE* filled = existing != nullptr && existing->MatchType == matchType ? existing : nullptr;
  // Every edited node becomes a match node, whatever NodeType held before.
  fields.NodeType = ZV_RULE_MATCH;
  fields.MatchType = matchType;
  if (matchType == ZV_MATCH_PROTOCOL_PATH) {
    TProtocolPathForm pathForm(filled, this);
    if (pathForm.exec() != QDialog::Accepted) return false;
    pathForm.GetRule(fields);
    return true;
  }
  if (matchType == ZV_MATCH_DATA_PATTERN) {
    TDataPatternForm patternForm(packets_, filled, this);
    if (patternForm.exec() != QDialog::Accepted) return false;
    patternForm.GetRule(fields);
    return true;
  }
  // Any type other than the two handled above is treated like Cancel.
  return false;
}

void TOptionForm::RuleInsertBtnClick() {
  RULE_TREE_POSITION position;
  bool selected = SelectedRulePosition(&position);
  // Without a selection, inserting works only in an empty tree, and it passes a null position.
  if (!selected && ruleTree_ != nullptr) return;  // a tree with a root needs a place
  ZV_RULE_TREE fields;
  if (!EditRuleFields(fields, nullptr)) return;
  ZV_RULE_TREE* node = NewRuleNode();
  ModifyRuleNode(node, fields);
  // If the insertion fails, the view is not rebuilt and the window is not marked modified.
  if (!InsertRuleNode(ruleTree_, selected ? &position : nullptr, node)) return;
  // The same position is reselected in the rebuilt view, or nothing when inserting into an empty
  // tree.
  RebuildRuleView(selected ? &position : nullptr);
  SetModified(true);
}

void TOptionForm::RuleModifyBtnClick() {
  RULE_TREE_POSITION position;
  if (!SelectedRulePosition(&position)) return;
  ZV_RULE_TREE* node = RuleAtPosition(ruleTree_, position);
  // Leaves, the FILTER and PASS ends, have no match fields to edit.
  if (node == nullptr || IsRuleLeaf(node)) return;
  ZV_RULE_TREE fields;
  if (!EditRuleFields(fields, node)) return;
  ModifyRuleNode(node, fields);
  // The structure is unchanged, so only the current item's text is refreshed instead of rebuilding
  // the view.
  RuleTreeView->currentItem()->setText(0, QString::fromStdString(FormatRuleNode(node)));
  SetModified(true);
}

void TOptionForm::RuleDeleteBtnClick() {
  RULE_TREE_POSITION position;
  if (!SelectedRulePosition(&position)) return;
  ZV_RULE_TREE* node = RuleAtPosition(ruleTree_, position);
  if (node == nullptr) return;
  if (IsRuleLeaf(node)) {
    ShowMessage(MessageKind::Error, "ERROR", "Can't delete FILTER or PASS rule node!");
    return;
  }
  if (!ShowMessage(MessageKind::Question, "Query", "Do you really delete this rule node?")) return;
  // A failing delete leaves both the view and the modified flag untouched.
  if (DeleteRuleNode(ruleTree_, position) != PS_SUCCESS) return;
  RebuildRuleView(&position);
  SetModified(true);
}

void TOptionForm::RuleToggleBtnClick() {
  RULE_TREE_POSITION position;
  if (!SelectedRulePosition(&position)) return;
  ZV_RULE_TREE* node = RuleAtPosition(ruleTree_, position);
  if (node == nullptr || IsRuleLeaf(node)) return;
  // The view is rebuilt from the tree and the same position is reselected.
  ToggleRuleNode(node);
  RebuildRuleView(&position);
  SetModified(true);
}

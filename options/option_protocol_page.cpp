// The "Protocol Filter" page: the protocol tree with a check box on every node; a checked
// node's packets are kept, an unchecked node's discarded.
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/dissection/protocol_registry.h"
#include "options/option_form.h"

namespace {

// Each item holds its ZV_PROTOCOL_NODE's address as an integer in this role. ApplyProtocolTree
// later writes each item's check state into that node.
constexpr int kNodeRole = Qt::UserRole;

ZV_PROTOCOL_NODE* NodeOf(const QTreeWidgetItem* item) {
  return reinterpret_cast<ZV_PROTOCOL_NODE*>(item->data(0, kNodeRole).value<quintptr>());
}

void ShowCheckState(QTreeWidgetItem* item) {
  QFont font = item->font(0);
  // Bold marks a checked protocol, so its state can be read without looking at the boxes.
  font.setBold(item->checkState(0) == Qt::Checked);
  item->setFont(0, font);
}

void AddProtocolItems(QTreeWidgetItem* parent, QTreeWidget* view, ZV_PROTOCOL_NODE* node) {
  for (; node != nullptr; node = node->NextSibling) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromUtf8(PsGetProtocolDisplayName(node->Protocol)));
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A Disabled value of zero shows checked, and any non-zero value shows unchecked.
    item->setCheckState(0, node->Attributes.Disabled == 0 ? Qt::Checked : Qt::Unchecked);
    ShowCheckState(item);
    if (parent == nullptr) {
      view->addTopLevelItem(item);
    } else {
      parent->addChild(item);
    }
    // Children are added before the next sibling, so the items keep the tree's own order.
    AddProtocolItems(item, view, node->FirstChild);
  }
}

template <typename Visit>
void ForEachItem(QTreeWidgetItem* item, Visit&& visit) {
  visit(item);
  for (int i = 0; i < item->childCount(); ++i) ForEachItem(item->child(i), visit);
}

}  // namespace

QWidget* TOptionForm::CreateProtocolPage() {
  auto* page = new QWidget;
  ProtocolTreeView = new QTreeWidget(page);
  ProtocolTreeView->setObjectName("ProtocolTreeView");
  ProtocolTreeView->setHeaderHidden(true);
  connect(ProtocolTreeView, &QTreeWidget::itemChanged, this, &TOptionForm::ProtocolTreeViewChange);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Protocol Enable:", page));
  layout->addWidget(ProtocolTreeView, 1);
  return page;
}

void TOptionForm::LoadProtocolTree() {
  // The flag makes ProtocolTreeViewChange ignore any itemChanged emitted while the tree is
  // rebuilt, so loading never marks the window modified.
  cascading_ = true;
  ProtocolTreeView->clear();
  AddProtocolItems(nullptr, ProtocolTreeView, PsGetProtocolTree());
  ProtocolTreeView->expandAll();
  cascading_ = false;
}

void TOptionForm::ProtocolTreeViewChange(QTreeWidgetItem* item) {
  // setCheckState and setFont inside the cascade emit itemChanged again, and this guard turns
  // those nested signals into no-ops.
  if (cascading_) return;
  cascading_ = true;
  Qt::CheckState state = item->checkState(0);
  SetSubtreeChecked(item, state);
  // Checking a node also checks every ancestor, while unchecking leaves them alone. For example,
  // checking a leaf under an unchecked parent checks the leaf, its subtree, and each item up to
  // the top level.
  if (state == Qt::Checked) CheckAncestors(item);
  cascading_ = false;
  SetModified(true);
}

void TOptionForm::SetSubtreeChecked(QTreeWidgetItem* item, Qt::CheckState state) {
  ForEachItem(item, [state](QTreeWidgetItem* each) {
    each->setCheckState(0, state);
    ShowCheckState(each);
  });
}

void TOptionForm::CheckAncestors(QTreeWidgetItem* item) {
  for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
    parent->setCheckState(0, Qt::Checked);
    ShowCheckState(parent);
  }
}

void TOptionForm::ApplyProtocolTree() {
  for (int i = 0; i < ProtocolTreeView->topLevelItemCount(); ++i) {
    ForEachItem(ProtocolTreeView->topLevelItem(i), [](QTreeWidgetItem* item) {
      // Every item is written, checked or not, so Apply installs the whole tree's state: checked
      // gives 0, unchecked gives 1.
      NodeOf(item)->Attributes.Disabled = item->checkState(0) == Qt::Checked ? 0 : 1;
    });
  }
}

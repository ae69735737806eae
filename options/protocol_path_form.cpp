/*
 * Shows the engine's protocol tree for picking one node. The chosen path is the chain of protocols
 * from a top-level item down to that node, together with whether sub-protocols are included. The
 * constructor prefills both from an existing rule, using SelectPath for the path. GetRule writes
 * them into a rule's fields. Every item keeps its ZV_PROTOCOL_NODE's address, from which
 * ProtocolOf reads the protocol.
 */
#include "options/protocol_path_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/dissection/protocol_registry.h"
#include "widgets/dialog_buttons.h"

namespace {

constexpr int kNodeRole = Qt::UserRole;

PROTOCOL_HANDLE ProtocolOf(const QTreeWidgetItem* item) {
  // This dereferences the stored node, which AddNodes sets on every item it creates.
  return reinterpret_cast<ZV_PROTOCOL_NODE*>(item->data(0, kNodeRole).value<quintptr>())->Protocol;
}

void AddNodes(QTreeWidget* view, QTreeWidgetItem* parent, const ZV_PROTOCOL_NODE* node) {
  for (; node != nullptr; node = node->NextSibling) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromUtf8(PsGetProtocolDisplayName(node->Protocol)));
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    if (parent == nullptr) {
      view->addTopLevelItem(item);
    } else {
      parent->addChild(item);
    }
    AddNodes(view, item, node->FirstChild);
  }
}

}  // namespace

TProtocolPathForm::TProtocolPathForm(const ZV_RULE_TREE* existing, QWidget* parent) : CentredDialog(parent) {
  setObjectName("TProtocolPathForm");
  setWindowTitle("Choose Protocol Path");
  setModal(true);

  PathLabel = new QLabel("Protocol Path: ", this);
  PathLabel->setObjectName("PathLabel");
  ProtocolTreeView = new QTreeWidget(this);
  ProtocolTreeView->setObjectName("ProtocolTreeView");
  ProtocolTreeView->setHeaderHidden(true);
  AddNodes(ProtocolTreeView, nullptr, PsGetProtocolTree());
  ProtocolTreeView->expandAll();
  SubProtCheckBox = new QCheckBox("Include all sub-protocols", this);
  SubProtCheckBox->setObjectName("SubProtCheckBox");
  // The box is checked by default for a new rule, and an existing rule overrides it below.
  SubProtCheckBox->setChecked(true);
  QDialogButtonBox* buttons = OkCancelButtons(this);
  OKBtn = OkButton(buttons);
  OKBtn->setEnabled(false);
  connect(ProtocolTreeView, &QTreeWidget::currentItemChanged, this, &TProtocolPathForm::ProtocolTreeViewChange);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PathLabel);
  layout->addWidget(ProtocolTreeView, 1);
  layout->addWidget(SubProtCheckBox);
  layout->addWidget(buttons);
  setFixedSize(360, 400);

  // The prefill runs after currentItemChanged is connected. Selecting the path therefore also
  // updates the label and enables OK through ProtocolTreeViewChange.
  if (existing != nullptr) {
    SubProtCheckBox->setChecked(existing->IncludeSubProtocols != 0);
    SelectPath(existing->ProtocolPath);
  }
}

std::vector<PROTOCOL_HANDLE> TProtocolPathForm::ProtocolPath() const {
  std::vector<PROTOCOL_HANDLE> path;
  // The walk goes from the current item up through its parents, and the result is then reversed to
  // read from top level down. For example, a node two levels deep gives three handles. With no
  // current item the path is empty.
  for (QTreeWidgetItem* item = ProtocolTreeView->currentItem(); item != nullptr; item = item->parent()) {
    path.push_back(ProtocolOf(item));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void TProtocolPathForm::GetRule(ZV_RULE_TREE& fields) const {
  fields.ProtocolPath = ProtocolPath();
  fields.IncludeSubProtocols = SubProtCheckBox->isChecked() ? 1 : 0;
}

void TProtocolPathForm::ProtocolTreeViewChange() {
  std::vector<PROTOCOL_HANDLE> path = ProtocolPath();
  PathLabel->setText("Protocol Path: " + QString::fromStdString(FormatProtocolPath(path.data(), path.size())));
  // OK needs a non-empty path, which means some item is current.
  OKBtn->setEnabled(!path.empty());
}

// At each level the item of the path's protocol among the siblings, then on to its children.
void TProtocolPathForm::SelectPath(const std::vector<PROTOCOL_HANDLE>& path) {
  // found stays null while matching at the top level.
  QTreeWidgetItem* found = nullptr;
  for (PROTOCOL_HANDLE protocol : path) {
    int count = found == nullptr ? ProtocolTreeView->topLevelItemCount() : found->childCount();
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < count && next == nullptr; ++i) {
      QTreeWidgetItem* item = found == nullptr ? ProtocolTreeView->topLevelItem(i) : found->child(i);
      if (ProtocolOf(item) == protocol) next = item;
    }
    // If any protocol of the path is missing at its level, nothing is selected at all, rather than
    // a partial path.
    if (next == nullptr) return;  // the whole path is not in the tree
    found = next;
  }
  // An empty path leaves found null, so nothing is selected.
  if (found != nullptr) ProtocolTreeView->setCurrentItem(found);
}

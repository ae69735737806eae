/*
 * Lists every protocol from ProtocolRegistry in a flat two-column view of name and display name.
 * Each row keeps its protocol handle in the first column's user role, and Protocol reads it back
 * from the first selected row. OK stays disabled until a row is selected, and a double-click
 * accepts the dialog directly.
 */
#include "options/protocol_list_form.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/dissection/protocol_registry.h"
#include "widgets/dialog_buttons.h"

namespace {

constexpr int kProtocolRole = Qt::UserRole;

}  // namespace

TProtocolListForm::TProtocolListForm(QWidget* parent) : CentredDialog(parent) {
  setObjectName("TProtocolListForm");
  setWindowTitle("Protocol List");
  setModal(true);

  ProtocolListView = new QTreeWidget(this);
  ProtocolListView->setObjectName("ProtocolListView");
  ProtocolListView->setRootIsDecorated(false);
  ProtocolListView->setHeaderLabels({"Name", "Descritpion"});
  ProtocolListView->setColumnWidth(0, 85);
  ProtocolListView->setColumnWidth(1, 200);
  QIcon picture = QApplication::style()->standardIcon(QStyle::SP_FileDialogListView);
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) {
    auto* item = new QTreeWidgetItem(ProtocolListView);
    item->setIcon(0, picture);
    item->setText(0, QString::fromUtf8(protocol->ProtocolName));
    item->setText(1, QString::fromUtf8(PsGetProtocolDisplayName(protocol)));
    item->setData(0, kProtocolRole, QVariant::fromValue(reinterpret_cast<quintptr>(protocol)));
  }
  QDialogButtonBox* buttons = OkCancelButtons(this);
  OKBtn = OkButton(buttons);
  OKBtn->setEnabled(false);
  // This is re-evaluated on every selection change, so clearing the selection disables OK again.
  connect(ProtocolListView, &QTreeWidget::itemSelectionChanged, this,
          [this] { OKBtn->setEnabled(Protocol() != nullptr); });
  connect(ProtocolListView, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Protocol:", this));
  layout->addWidget(ProtocolListView, 1);
  layout->addWidget(buttons);
  setFixedSize(340, 360);
}

PROTOCOL_HANDLE TProtocolListForm::Protocol() const {
  QList<QTreeWidgetItem*> selected = ProtocolListView->selectedItems();
  // Only the first selected row counts. With nothing selected the result is null.
  if (selected.isEmpty()) return nullptr;
  return reinterpret_cast<PROTOCOL_HANDLE>(selected.first()->data(0, kProtocolRole).value<quintptr>());
}

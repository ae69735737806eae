/*
 * Builds a modal dialog with one line edit for a capture profile's new name. NewName reads the
 * edit's text back as a std::string, and the OK button stays disabled while that text is empty.
 */
#include "options/ren_opt_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_buttons.h"

TZVRenOptForm::TZVRenOptForm(QWidget* parent) : CentredDialog(parent) {
  setObjectName("TZVRenOptForm");
  setWindowTitle("ZVRenOptForm");
  setModal(true);

  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setMaxLength(63);
  QDialogButtonBox* buttons = OkCancelButtons(this);
  QPushButton* ok = OkButton(buttons);
  // OK starts disabled because the edit starts empty; the textChanged connection below enables it
  // only for non-empty text, so OK cannot accept an empty name.
  ok->setEnabled(false);
  connect(NameEdit, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Capture Profile:", this));
  row->addWidget(NameEdit, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::string TZVRenOptForm::NewName() const { return NameEdit->text().toStdString(); }

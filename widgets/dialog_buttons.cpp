/*
 * Builds an OK/Cancel button box owned by the dialog, names its buttons and connects them. OK
 * accepts the dialog or runs the given callback; Cancel rejects it.
 */
#include "widgets/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox* OkCancelButtons(QDialog* dialog, std::function<void()> onOk) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  if (onOk) {
    // With a callback, OK does not accept the dialog by itself. The dialog is the context, so the
    // connection ends when the dialog does.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(onOk));
  } else {
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  }
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QPushButton* OkButton(QDialogButtonBox* buttons) { return buttons->button(QDialogButtonBox::Ok); }

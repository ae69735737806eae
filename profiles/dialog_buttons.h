// The OK and Cancel buttons of the profile and rule dialogs ("OKBtn", "CancelBtn").
#pragma once

class QDialog;
class QDialogButtonBox;
class QPushButton;

// OK accepts and Cancel rejects the dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);
QPushButton* OkButton(QDialogButtonBox* buttons);

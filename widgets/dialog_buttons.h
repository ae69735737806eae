// The OK and Cancel buttons of our dialogs ("OKBtn", "CancelBtn").
#pragma once

#include <functional>

class QDialog;
class QDialogButtonBox;
class QPushButton;

// OK runs onOk (accepting the dialog when none is given); Cancel rejects the dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, std::function<void()> onOk = {});
QPushButton* OkButton(QDialogButtonBox* buttons);

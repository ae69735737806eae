/*
 * A modal dialog whose OK button stays disabled until an application text is entered, either typed
 * or picked with a file dialog. Application() and MonitorEnabled() return the edit's text and the
 * check box's state.
 */
#include "monitor/choose_app_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dialog_buttons.h"

TZVChooseAppForm::TZVChooseAppForm(QWidget* parent) : CentredDialog(parent) {
  setObjectName("TZVChooseAppForm");
  setWindowTitle("Application option");
  setModal(true);
  AppEdit = new QLineEdit(this);
  AppEdit->setObjectName("AppEdit");
  AppEdit->setMinimumWidth(300);
  auto* browse = new QPushButton("...", this);
  browse->setObjectName("BrowseBtn");
  EnabledCheckBox = new QCheckBox("Enabled Monitor", this);
  EnabledCheckBox->setObjectName("EnabledCheckBox");
  // Checked by default, so MonitorEnabled() is true unless the user unticks it.
  EnabledCheckBox->setChecked(true);
  QDialogButtonBox* buttons = OkCancelButtons(this);
  OKBtn = OkButton(buttons);
  // Starts disabled because the edit starts empty; AppEditChange turns it on with the first
  // character.
  OKBtn->setEnabled(false);
  connect(browse, &QPushButton::clicked, this, &TZVChooseAppForm::BrowseBtnClick);
  connect(AppEdit, &QLineEdit::textChanged, this, &TZVChooseAppForm::AppEditChange);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Application: ", this));
  row->addWidget(AppEdit, 1);
  row->addWidget(browse);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(EnabledCheckBox);
  layout->addWidget(buttons);
}

QString TZVChooseAppForm::Application() const { return AppEdit->text(); }
bool TZVChooseAppForm::MonitorEnabled() const { return EnabledCheckBox->isChecked(); }

// Programs on Linux have no extension of their own: the dialog offers every file, and
// "*.exe" for programs of the original platform.
void TZVChooseAppForm::BrowseBtnClick() {
  QFileDialog dialog(this, "Open", QString(), "All Files (*);;Application (*.exe)");
  dialog.setObjectName("OpenAppDialog");
  // ExistingFile allows picking only a file that exists, and a cancelled dialog leaves the edit as
  // it was.
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    // Setting the text fires textChanged, which enables OK through AppEditChange.
    AppEdit->setText(dialog.selectedFiles().first());
  }
}

// Any non-empty text counts, blanks included.
void TZVChooseAppForm::AppEditChange(const QString& text) { OKBtn->setEnabled(!text.isEmpty()); }

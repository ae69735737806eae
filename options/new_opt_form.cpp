/*
 * Collects a name and one of three sources for a new capture profile, and creates the profile
 * through CreateProfile when OK is pressed. UpdateControls runs after every change to the radio
 * buttons, the name, the file name and the profile choice. It keeps OK disabled until there is a
 * name and the chosen source is ready. The button box's OK is rerouted to OKBtnClick, so the
 * profile exists before the dialog closes; NewIndex afterwards reports what CreateProfile
 * returned.
 */
#include "options/new_opt_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/profiles/profile_actions.h"
#include "engine/profiles/profile_list.h"
#include "widgets/dialog_buttons.h"

namespace {

constexpr int kProfileNameLimit = 63;

}  // namespace

TZVNewOptForm::TZVNewOptForm(QWidget* parent) : CentredDialog(parent) {
  setObjectName("TZVNewOptForm");
  setWindowTitle("New capture profile");
  setModal(true);

  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setMaxLength(kProfileNameLimit);
  NewRadio = new QRadioButton("New capture profiles", this);
  NewRadio->setObjectName("NewRadio");
  NewRadio->setChecked(true);
  CopyRadio = new QRadioButton("Copy from existing profiles", this);
  CopyRadio->setObjectName("CopyRadio");
  ProfileComboBox = new QComboBox(this);
  ProfileComboBox->setObjectName("ProfileComboBox");
  for (const ZELVORAN_OPTION_LIST& profile : ProfileList()) {
    ProfileComboBox->addItem(QString::fromStdString(profile.ProfileName));
  }
  // The combo rows follow ProfileList's order, so CurrentProfile's index starts the combo on the
  // profile in use.
  ProfileComboBox->setCurrentIndex(static_cast<int>(CurrentProfile()));
  ImportRadio = new QRadioButton("Import from disk file.", this);
  ImportRadio->setObjectName("ImportRadio");
  FileNameEdit = new QLineEdit(this);
  FileNameEdit->setObjectName("FileNameEdit");
  BrowseBtn = new QToolButton(this);
  BrowseBtn->setObjectName("BrowseBtn");
  BrowseBtn->setText("...");
  QDialogButtonBox* buttons = OkCancelButtons(this);
  OKBtn = OkButton(buttons);
  // The box's own accept connection is dropped so that OK closes the dialog only through
  // OKBtnClick, after CreateProfile has run.
  disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &TZVNewOptForm::OKBtnClick);
  connect(BrowseBtn, &QToolButton::clicked, this, &TZVNewOptForm::BrowseBtnClick);
  for (QRadioButton* choice : {NewRadio, CopyRadio, ImportRadio}) {
    connect(choice, &QRadioButton::toggled, this, &TZVNewOptForm::UpdateControls);
  }
  connect(NameEdit, &QLineEdit::textChanged, this, &TZVNewOptForm::UpdateControls);
  connect(FileNameEdit, &QLineEdit::textChanged, this, &TZVNewOptForm::UpdateControls);
  connect(ProfileComboBox, &QComboBox::currentIndexChanged, this, &TZVNewOptForm::UpdateControls);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Profiles Name:", this), 0, 0);
  grid->addWidget(NameEdit, 0, 1, 1, 2);
  grid->addWidget(NewRadio, 1, 0, 1, 3);
  grid->addWidget(CopyRadio, 2, 0, 1, 3);
  grid->addWidget(ProfileComboBox, 3, 1, 1, 2);
  grid->addWidget(ImportRadio, 4, 0, 1, 3);
  grid->addWidget(FileNameEdit, 5, 1);
  grid->addWidget(BrowseBtn, 5, 2);
  grid->addWidget(buttons, 6, 0, 1, 3);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  // Run once so the initial New choice disables the combo and file controls, and OK waits for a
  // name.
  UpdateControls();
}

// Only the chosen option's own controls are enabled; OK needs a name and what the option
// needs.
void TZVNewOptForm::UpdateControls() {
  ProfileComboBox->setEnabled(CopyRadio->isChecked());
  FileNameEdit->setEnabled(ImportRadio->isChecked());
  BrowseBtn->setEnabled(ImportRadio->isChecked());
  // An empty profile list leaves the combo at -1, which keeps the Copy choice from enabling OK.
  bool sourceReady = NewRadio->isChecked() || (CopyRadio->isChecked() && ProfileComboBox->currentIndex() >= 0) ||
                     (ImportRadio->isChecked() && !FileNameEdit->text().isEmpty());
  OKBtn->setEnabled(!NameEdit->text().isEmpty() && sourceReady);
}

void TZVNewOptForm::BrowseBtnClick() {
  QFileDialog dialog(this, QString(), QString(), "Capture Profile (*.zvo)");
  dialog.setObjectName("ImportDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("zvo");
  // A cancelled file dialog leaves the file name as it was.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    FileNameEdit->setText(dialog.selectedFiles().first());
  }
}

void TZVNewOptForm::OKBtnClick() {
  std::string name = NameEdit->text().toStdString();
  if (NewRadio->isChecked()) {
    // The source index matters only for a copy and the path only for an import, so the other calls
    // pass -1 and an empty string.
    newIndex_ = CreateProfile(name, ProfileSource::NewProfile, -1, {});
  } else if (CopyRadio->isChecked()) {
    newIndex_ = CreateProfile(name, ProfileSource::ExistingProfile, ProfileComboBox->currentIndex(), {});
  } else {
    newIndex_ = CreateProfile(name, ProfileSource::ImportedFile, -1, FileNameEdit->text().toStdString());
  }
  // The dialog closes whatever CreateProfile returned, and NewIndex passes that value on.
  accept();
}

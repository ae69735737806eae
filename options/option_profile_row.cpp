// The profile row: choosing, creating, deleting, renaming and exporting capture profiles.
// These take effect at once, whatever the window is closed with.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include "engine/core/status.h"
#include "engine/profiles/profile_actions.h"
#include "engine/profiles/profile_list.h"
#include "options/new_opt_form.h"
#include "options/option_form.h"
#include "options/ren_opt_form.h"

namespace {

// The icons come from the application style's standard set, so they follow the platform theme.
// Auto-raise keeps the button flat until the pointer is over it.
QToolButton* FlatButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(QApplication::style()->standardIcon(picture));
  button->setToolTip(hint);
  button->setAutoRaise(true);
  return button;
}

// Profile 0 is the default profile, which the delete and rename buttons refuse to touch.
bool DefaultIsCurrent() { return CurrentProfile() == 0; }

}  // namespace

QWidget* TOptionForm::CreateProfileRow() {
  auto* row = new QWidget(this);
  OptListComboBox = new QComboBox(row);
  OptListComboBox->setObjectName("OptListComboBox");
  OptListComboBox->setMinimumWidth(200);
  // activated is emitted only on a user choice, not when FillProfileBox or setCurrentIndex changes
  // the row, so refilling or resetting the box never re-enters SwitchToProfile.
  connect(OptListComboBox, &QComboBox::activated, this, &TOptionForm::OptListComboBoxSelect);
  NewOptBtn = FlatButton(row, "NewOptBtn", QStyle::SP_FileIcon, "New option ...");
  DelOptBtn = FlatButton(row, "DelOptBtn", QStyle::SP_TrashIcon, "Delete current option ...");
  RenOptBtn = FlatButton(row, "RenOptBtn", QStyle::SP_FileDialogDetailedView, "Rename ...");
  ExportOptBtn = FlatButton(row, "ExportOptBtn", QStyle::SP_DialogSaveButton, "Export capture profile ...");
  connect(NewOptBtn, &QToolButton::clicked, this, &TOptionForm::NewOptBtnClick);
  connect(DelOptBtn, &QToolButton::clicked, this, &TOptionForm::DelOptBtnClick);
  connect(RenOptBtn, &QToolButton::clicked, this, &TOptionForm::RenOptBtnClick);
  connect(ExportOptBtn, &QToolButton::clicked, this, &TOptionForm::ExportOptBtnClick);

  auto* layout = new QHBoxLayout(row);
  layout->addWidget(new QLabel("Capture Profiles:", row));
  layout->addWidget(OptListComboBox);
  for (QToolButton* button : {NewOptBtn, DelOptBtn, RenOptBtn, ExportOptBtn}) layout->addWidget(button);
  layout->addStretch(1);
  return row;
}

void TOptionForm::FillProfileBox() {
  OptListComboBox->clear();
  for (const ZELVORAN_OPTION_LIST& profile : ProfileList()) {
    OptListComboBox->addItem(QString::fromStdString(profile.ProfileName));
  }
  // The rows are added in ProfileList's order, so the current profile's index is also its row.
  OptListComboBox->setCurrentIndex(static_cast<int>(CurrentProfile()));
}

void TOptionForm::OptListComboBoxSelect(int index) {
  // Qt passes -1 when nothing is chosen, and that is rejected here. Choosing the profile that is
  // already current needs no switch and is ignored too.
  if (index < 0 || static_cast<size_t>(index) >= ProfileList().size()) return;
  if (static_cast<DWORD>(index) == CurrentProfile()) return;
  SwitchToProfile(index);
}

void TOptionForm::SwitchToProfile(int index) {
  const char* question = "Current profile was modified, do you want to save it?";
  // The switch stops only when edits are pending, the user answers yes, and Apply then fails. If
  // the user answers no, the switch goes ahead and the reload below drops the edits.
  if (modified_ && ShowMessage(MessageKind::Question, "Query", question) && !Apply()) {
    // The edits were not saved: stay on the current profile with them.
    OptListComboBox->setCurrentIndex(static_cast<int>(CurrentProfile()));
    return;
  }
  SelectProfile(static_cast<DWORD>(index));
  // A profile that fails to load leaves the current one in force: show that one.
  OptListComboBox->setCurrentIndex(static_cast<int>(CurrentProfile()));
  // Reloading every page from the profile now current replaces the working copies, including any
  // unapplied edits.
  LoadWorkingState();
  if (refreshProfileBox_) refreshProfileBox_();
}

void TOptionForm::ProfileListChanged() {
  // The rows are rebuilt before the reload so that the current index points at the right name
  // after the list shrank or changed.
  FillProfileBox();
  LoadWorkingState();
  if (refreshProfileBox_) refreshProfileBox_();
}

void TOptionForm::NewOptBtnClick() {
  TZVNewOptForm form(this);
  // A negative NewIndex means no profile was added, even though the dialog was accepted.
  if (form.exec() != QDialog::Accepted || form.NewIndex() < 0) return;
  FillProfileBox();
  // This shows the new row at once. SwitchToProfile resets the box to the actual current profile
  // if the new one does not become current.
  OptListComboBox->setCurrentIndex(form.NewIndex());
  SwitchToProfile(form.NewIndex());
}

void TOptionForm::DelOptBtnClick() {
  if (DefaultIsCurrent()) {
    ShowMessage(MessageKind::Error, "ERROR", "Can't delete default capture profiles!");
    return;
  }
  if (!ShowMessage(MessageKind::Question, "Query", "Do you really want to delete current profile?")) return;
  // The deletion takes effect immediately, whether the window later closes with OK or Cancel.
  // ProfileListChanged then shows whichever profile is current.
  DeleteProfile(CurrentProfile());
  ProfileListChanged();
}

void TOptionForm::RenOptBtnClick() {
  if (DefaultIsCurrent()) {
    ShowMessage(MessageKind::Error, "ERROR", "Can't rename default capture profiles!");
    return;
  }
  TZVRenOptForm form(this);
  if (form.exec() != QDialog::Accepted) return;
  // A failure is reported with the generic failure status, not the code RenameProfile returned.
  if (RenameProfile(form.NewName()) != PS_SUCCESS) {
    PsShowError(PS_FAILURE);
    return;
  }
  int current = static_cast<int>(CurrentProfile());
  // Only the current row's text is replaced, so the box keeps its selection without a refill.
  OptListComboBox->setItemText(current, QString::fromStdString(ProfileList()[current].ProfileName));
  if (refreshProfileBox_) refreshProfileBox_();
}

void TOptionForm::ExportOptBtnClick() {
  QFileDialog dialog(this, "Export Capture profiles.", QString(), "Capture profiles (*.zvo)");
  dialog.setObjectName("ExportDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The .zvo suffix is appended when the typed name has no suffix.
  dialog.setDefaultSuffix("zvo");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  if (ExportProfile(dialog.selectedFiles().first().toStdString()) != PS_SUCCESS) PsShowError(PS_FAILURE);
}

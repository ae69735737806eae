// The main window's capture profile box.
#include <QComboBox>

#include "app/zelvoran_main_form.h"
#include "engine/profiles/profile_list.h"
#include "engine/profiles/profile_startup.h"

void TZelvoranMainForm::LoadProfiles() { PsLoadProfiles(); }

void TZelvoranMainForm::RefreshProfileBox() {
  OptListComboBox->clear();
  for (const ZELVORAN_OPTION_LIST& profile : ProfileList()) {
    OptListComboBox->addItem(QString::fromStdString(profile.ProfileName));
  }
  OptListComboBox->setCurrentIndex(static_cast<int>(CurrentProfile()));
}

void TZelvoranMainForm::OptListComboBoxSelect(int index) {
  if (index < 0 || static_cast<size_t>(index) >= ProfileList().size()) return;
  if (static_cast<DWORD>(index) == CurrentProfile()) return;
  SelectProfile(static_cast<DWORD>(index));
}

// "ZVRenOptForm": the current capture profile's new name.
#pragma once

#include <string>

#include "widgets/centred_dialog.h"

class QLineEdit;

class TZVRenOptForm : public CentredDialog {
  Q_OBJECT

 public:
  explicit TZVRenOptForm(QWidget* parent = nullptr);

  std::string NewName() const;

 private:
  QLineEdit* NameEdit;
};

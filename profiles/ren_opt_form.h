// "ZVRenOptForm": the current capture profile's new name.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

class TZVRenOptForm : public QDialog {
  Q_OBJECT

 public:
  explicit TZVRenOptForm(QWidget* parent = nullptr);

  std::string NewName() const;

 private:
  QLineEdit* NameEdit;
};

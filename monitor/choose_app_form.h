// "Application option": names an application whose connections are to be monitored (or
// no longer monitored), typed or chosen with a file dialog.
#pragma once

#include "widgets/centred_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class TZVChooseAppForm : public CentredDialog {
  Q_OBJECT

 public:
  explicit TZVChooseAppForm(QWidget* parent = nullptr);

  QString Application() const;
  bool MonitorEnabled() const;
  QLineEdit* applicationEdit() const { return AppEdit; }
  QCheckBox* enabledCheckBox() const { return EnabledCheckBox; }

 public slots:
  void BrowseBtnClick();
  void AppEditChange(const QString& text);

 private:
  QLineEdit* AppEdit = nullptr;
  QCheckBox* EnabledCheckBox = nullptr;
  QPushButton* OKBtn = nullptr;
};

// "New capture profile": a new profile made from the factory settings, from a listed
// profile, or from a profile file on disk.
#pragma once

#include "widgets/centred_dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TZVNewOptForm : public CentredDialog {
  Q_OBJECT

 public:
  explicit TZVNewOptForm(QWidget* parent = nullptr);

  // The new profile's list index; -1 when nothing was created.
  int NewIndex() const { return newIndex_; }

 public slots:
  void OKBtnClick();
  void BrowseBtnClick();

 private:
  void UpdateControls();

  int newIndex_ = -1;
  QLineEdit* NameEdit;
  QRadioButton* NewRadio;
  QRadioButton* CopyRadio;
  QRadioButton* ImportRadio;
  QComboBox* ProfileComboBox;
  QLineEdit* FileNameEdit;
  QToolButton* BrowseBtn;
  QPushButton* OKBtn;
};

// The find dialog: the text to look for (with the texts searched before), where to look
// (summaries, frame bytes given in hex, frame bytes as text), the direction and the match
// case. It opens showing the program's find state and stores its settings there on OK.
#pragma once

#include <QDialog>

struct FIND_INFO_BLOCK;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;

class TZVFindForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxTextLength = 1000;

  explicit TZVFindForm(FIND_INFO_BLOCK& info, QWidget* parent = nullptr);

 public slots:
  // Stores the settings and closes; a Data Hex text without hexadecimal numbers is
  // refused ("No input hex value!") and the dialog stays open.
  void OKBtnClick();
  void TextComboBoxChange(const QString& text);

 private:
  QWidget* CreateTextPage();
  void ShowStoredSettings();

  FIND_INFO_BLOCK& info_;
  QComboBox* TextComboBox = nullptr;
  QButtonGroup* kindButtons_ = nullptr;       // ids are the search kinds
  QButtonGroup* directionButtons_ = nullptr;  // ids are the directions
  QCheckBox* MatchCaseCheckBox = nullptr;
  QPushButton* OKBtn = nullptr;
};

/*
 * Builds a modal Find dialog with a single "Text" tab and fills it from the FIND_INFO_BLOCK it
 * holds by reference. The radio buttons' ids are the kind and direction values themselves, so
 * button(id) selects the stored setting and checkedId() gives back the value to store. On OK, the
 * edited values go as a FindRequest to ApplyFindRequest, which updates the same block. The dialog
 * closes only when that succeeds. OK stays enabled only while the search text is not empty.
 */
#include "analysis/find_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/core/status.h"
#include "widgets/dialog_buttons.h"
#include "widgets/find_state.h"

namespace {

// Creates a radio button, registers it in the group under id, and adds it to the layout. A
// QButtonGroup is exclusive by default, so one button per group is checked.
QRadioButton* AddRadio(QButtonGroup* group, QLayout* layout, QWidget* parent, const char* name, const char* caption,
                       int id) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(name);
  group->addButton(button, id);
  layout->addWidget(button);
  return button;
}

}  // namespace

TZVFindForm::TZVFindForm(FIND_INFO_BLOCK& info, QWidget* parent) : QDialog(parent), info_(info) {
  setObjectName("TZVFindForm");
  setWindowTitle("Find");
  setModal(true);

  auto* pages = new QTabWidget(this);
  pages->setObjectName("FindPageControl");
  pages->addTab(CreateTextPage(), "Text");

  QDialogButtonBox* buttons = OkCancelButtons(this, [this] { OKBtnClick(); });
  // OKBtn must be set before ShowStoredSettings below, because filling the combo fires
  // editTextChanged, and TextComboBoxChange uses OKBtn.
  OKBtn = OkButton(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  ShowStoredSettings();
  TextComboBox->setFocus();  // the dialog opens ready for typing
}

QWidget* TZVFindForm::CreateTextPage() {
  auto* page = new QWidget;
  page->setObjectName("TextPage");
  auto* label = new QLabel("Search Text:   (Data Hex samples: FF 01 0A 0C)", page);
  label->setObjectName("SearchTextLabel");
  TextComboBox = new QComboBox(page);
  TextComboBox->setObjectName("TextComboBox");
  TextComboBox->setEditable(true);
  // Enter does not add the typed text to the list; the list comes only from info_.History.
  TextComboBox->setInsertPolicy(QComboBox::NoInsert);
  // Typing is limited to kMaxTextLength (1000) characters.
  TextComboBox->lineEdit()->setMaxLength(kMaxTextLength);
  connect(TextComboBox, &QComboBox::editTextChanged, this, &TZVFindForm::TextComboBoxChange);

  auto* kindGroup = new QGroupBox("Search From: ", page);
  kindGroup->setObjectName("SearchFromGroup");
  auto* kindLayout = new QHBoxLayout(kindGroup);
  kindButtons_ = new QButtonGroup(this);
  AddRadio(kindButtons_, kindLayout, kindGroup, "SummaryTextRadio", "Summary Text", kFindSummaryText);
  AddRadio(kindButtons_, kindLayout, kindGroup, "DataHexRadio", "Data Hex", kFindDataHex);
  AddRadio(kindButtons_, kindLayout, kindGroup, "DataAsciiRadio", "Data ASCII", kFindDataAscii);

  auto* directionRow = new QWidget(page);
  auto* directionLayout = new QHBoxLayout(directionRow);
  directionLayout->setContentsMargins(0, 0, 0, 0);
  auto* directionLabel = new QLabel("Search Direction:", directionRow);
  directionLabel->setObjectName("SearchDirectionLabel");
  directionLayout->addWidget(directionLabel);
  directionButtons_ = new QButtonGroup(this);
  AddRadio(directionButtons_, directionLayout, directionRow, "UpRadio", "Up", kFindUp);
  AddRadio(directionButtons_, directionLayout, directionRow, "DownRadio", "Down", kFindDown);
  AddRadio(directionButtons_, directionLayout, directionRow, "AllRadio", "All", kFindAll);
  directionLayout->addStretch();

  MatchCaseCheckBox = new QCheckBox("Match Case", page);
  MatchCaseCheckBox->setObjectName("MatchCaseCheckBox");

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(label);
  layout->addWidget(TextComboBox);
  layout->addWidget(kindGroup);
  layout->addWidget(directionRow);
  layout->addWidget(MatchCaseCheckBox);
  layout->addStretch();
  return page;
}

void TZVFindForm::ShowStoredSettings() {
  for (const std::string& text : info_.History) TextComboBox->addItem(QString::fromStdString(text));
  // CurrentText is used as an index into the history just added. When HasCurrentText says there is
  // none, -1 leaves the box empty, even though the first added item had become current.
  TextComboBox->setCurrentIndex(HasCurrentText(info_) ? info_.CurrentText : -1);
  // The stored Kind and Direction are button ids, so they select their buttons directly.
  kindButtons_->button(static_cast<int>(info_.Kind))->setChecked(true);
  directionButtons_->button(static_cast<int>(info_.Direction))->setChecked(true);
  // MatchCase is stored as a number; any non-zero value checks the box.
  MatchCaseCheckBox->setChecked(info_.MatchCase != 0);
  // Called directly so that OK starts in the right state even if no text change was signalled.
  TextComboBoxChange(TextComboBox->currentText());
}

void TZVFindForm::TextComboBoxChange(const QString& text) { OKBtn->setEnabled(!text.isEmpty()); }

void TZVFindForm::OKBtnClick() {
  const QString text = TextComboBox->currentText();
  // Enter in the text box can still reach here, so an empty text is refused without a message.
  if (text.isEmpty()) return;
  // The checked ids are the kind and direction values given to AddRadio.
  const FindRequest request{text.toStdString(), static_cast<DWORD>(kindButtons_->checkedId()),
                            static_cast<DWORD>(directionButtons_->checkedId()), MatchCaseCheckBox->isChecked()};
  // A failed request leaves the dialog open with the message, and nothing is accepted.
  if (ApplyFindRequest(info_, request) != PS_SUCCESS) {
    ShowMessage(MessageKind::Error, "ERROR", "No input hex value!");
    return;
  }
  accept();
}

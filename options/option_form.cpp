/*
 * Hosts the four option pages and the working state behind them. LoadWorkingState fills every page
 * from the live settings while loading_ is set, and page edits call SetModified(true). Apply
 * writes the protocol attributes, the protocol tree, the filter families and the rule tree back,
 * then saves the current profile. OK closes the dialog only when Apply succeeds, and Restore
 * reloads the profile and rebuilds the working state. Every way of closing runs the profile box
 * refresh callback.
 */
#include "options/option_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/core/status.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/profiles/profile_actions.h"
#include "engine/profiles/rule_tree.h"
#include "options/option_images.h"

TOptionForm::TOptionForm(const PacketSource* packets, std::function<void()> refreshProfileBox, QWidget* parent)
    : QDialog(parent), packets_(packets), refreshProfileBox_(std::move(refreshProfileBox)) {
  setObjectName("TOptionForm");
  setWindowTitle("Network Analyst Options");
  setModal(true);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  // The pages must exist before LoadWorkingState runs, because it fills their widgets.
  PageControl->addTab(CreateColorPage(), "Color");
  PageControl->addTab(CreateProtocolPage(), "Protocol Filter");
  PageControl->addTab(CreateFilterPage(), "Advance Filter");
  PageControl->addTab(CreateRulePage(), "Data Pattern");

  auto* legend = new QLabel("Indicates parent express value is true.", this);
  legend->setObjectName("BottomLegend");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CreateHeader());
  layout->addWidget(CreateProfileRow());
  layout->addWidget(PageControl, 1);
  layout->addWidget(legend);
  layout->addWidget(CreateBottomRow());
  resize(560, 480);

  FillProfileBox();
  LoadWorkingState();
}

// The form owns ruleTree_, the working rule tree, and frees it here and before each reload.
TOptionForm::~TOptionForm() { DeleteRuleTree(ruleTree_); }

QWidget* TOptionForm::CreateHeader() {
  auto* header = new QWidget(this);
  auto* picture = new QLabel(header);
  picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(32, 32));
  auto* title = new QLabel("Network Analyst Options", header);
  title->setObjectName("TitleLabel");
  QFont font = title->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 4);
  title->setFont(font);
  auto* row = new QHBoxLayout(header);
  row->addWidget(picture);
  row->addWidget(title, 1);
  return header;
}

QWidget* TOptionForm::CreateBottomRow() {
  auto* row = new QWidget(this);
  auto make = [row](const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, row);
    button->setObjectName(name);
    return button;
  };
  QPushButton* ok = make("OKBtn", "OK");
  QPushButton* cancel = make("CancelBtn", "Cancel");
  ApplyBtn = make("ApplyBtn", "&Apply");
  QPushButton* restore = make("RestoreBtn", "Restore");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TOptionForm::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ApplyBtn, &QPushButton::clicked, this, &TOptionForm::ApplyBtnClick);
  connect(restore, &QPushButton::clicked, this, &TOptionForm::RestoreBtnClick);
  auto* layout = new QHBoxLayout(row);
  layout->addStretch(1);
  for (QPushButton* button : {ok, cancel, ApplyBtn, restore}) layout->addWidget(button);
  return row;
}

void TOptionForm::LoadWorkingState() {
  loading_ = true;
  families_.clear();
  shownFamily_ = -1;
  // The previous working tree is freed before LoadRuleTree builds a new one.
  DeleteRuleTree(ruleTree_);
  ruleTree_ = nullptr;
  LoadColorPage();
  LoadProtocolTree();
  // SetModified(false) also disables Apply, so a freshly loaded form has nothing to apply.
  SetModified(false);
  LoadFilterFamilies();
  LoadRuleTree();
  loading_ = false;
}

void TOptionForm::SetModified(bool modified) {
  modified_ = modified;
  ApplyBtn->setEnabled(modified);
}

bool TOptionForm::Apply() {
  // With nothing changed there is nothing to write; this counts as success, so OK still closes.
  if (!modified_) return true;
  const std::vector<PROTOCOL_HANDLE>& protocols = ProtocolRegistry();
  // attributes_ is index-aligned with ProtocolRegistry from LoadColorPage, and the loop stops at
  // the shorter of the two.
  for (size_t i = 0; i < protocols.size() && i < attributes_.size(); ++i) {
    ProtocolRecord(protocols[i])->Attributes = attributes_[i];
  }
  ApplyProtocolTree();
  ApplyFilterFamilies();
  SetRuleTree(ruleTree_);
  if (SaveCurrentProfile() != PS_SUCCESS) {
    // The settings are in force; the file keeps its previous contents, so Apply stays
    // possible for another try.
    PsShowError(PS_FAILURE);
    return false;
  }
  SetModified(false);
  if (refreshProfileBox_) refreshProfileBox_();
  return true;
}

void TOptionForm::ApplyBtnClick() { Apply(); }

void TOptionForm::OKBtnClick() {
  if (Apply()) accept();
}

void TOptionForm::RestoreBtnClick() {
  // RestoreProfile replaces the live settings, and the reload then discards every unapplied edit.
  RestoreProfile();
  LoadWorkingState();
}

void TOptionForm::done(int result) {
  // This runs for OK, Cancel and closing the window alike, so the profile box is refreshed however
  // the dialog ends.
  if (refreshProfileBox_) refreshProfileBox_();
  QDialog::done(result);
}

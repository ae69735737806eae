/*
 * Builds the HTML report options dialog: eight titled groups on a four-row, two-column grid, each
 * holding checkboxes that all start checked, with the OK and Cancel buttons below. Two click
 * handlers keep the packet summary and packet analyzer boxes in step. LeaveOutLiveOnlySections can
 * lock four of the boxes off. Choices reads every box's current state into an HtmlExportChoices.
 */
#include "analysis/html_exp_opt_form.h"
#include "widgets/dialog_buttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// The group gets its vertical layout before it is placed in the grid, so AddBox can append to
// group->layout() without it being null.
QGroupBox* AddGroup(QGridLayout* grid, const char* title, int row, int column) {
  auto* group = new QGroupBox(title);
  group->setLayout(new QVBoxLayout);
  grid->addWidget(group, row, column);
  return group;
}

}  // namespace

TZVHtmlExpOptForm::TZVHtmlExpOptForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ZVHtmlExpOptForm");
  setWindowTitle("Html Export Option");
  auto* grid = new QGridLayout;

  QGroupBox* macTraffic = AddGroup(grid, "Mac Traffic Export:", 0, 0);
  MTSCheckBox = AddBox(macTraffic, "MTSCheckBox", "Export Mac Traffic Statistics");
  QGroupBox* macInformation = AddGroup(grid, "Mac Information Export:", 0, 1);
  MSCheckBox = AddBox(macInformation, "MSCheckBox", "Export Mac Statistics");
  MCCheckBox = AddBox(macInformation, "MCCheckBox", "Export Mac Chart");
  QGroupBox* protocol = AddGroup(grid, "Protocol Export:", 1, 0);
  PRSCheckBox = AddBox(protocol, "PRSCheckBox", "Export Protocol Statistics");
  PRCCheckBox = AddBox(protocol, "PRCCheckBox", "Export Protocol Chart");
  QGroupBox* size = AddGroup(grid, "Size Distribution:", 1, 1);
  SDSCheckBox = AddBox(size, "SDSCheckBox", "Size Distribution Statistics");
  SDCCheckBox = AddBox(size, "SDCCheckBox", "Size Distribution Chart");
  QGroupBox* ipTraffic = AddGroup(grid, "IP Traffic Export:", 2, 0);
  IPSCheckBox = AddBox(ipTraffic, "IPSCheckBox", "Export IP Traffic Statistics");
  QGroupBox* ipInformation = AddGroup(grid, "IP Information Export:", 2, 1);
  ISCheckBox = AddBox(ipInformation, "ISCheckBox", "Export IP Statistics");
  ICCheckBox = AddBox(ipInformation, "ICCheckBox", "Export IP Chart");
  QGroupBox* packet = AddGroup(grid, "Packet Export:", 3, 0);
  PSCheckBox = AddBox(packet, "PSCheckBox", "Export Packet Summary");
  PACheckBox = AddBox(packet, "PACheckBox", "Export Packet Analyzer");
  QGroupBox* general = AddGroup(grid, "General statistics:", 3, 1);
  NSCheckBox = AddBox(general, "NSCheckBox", "Network Statistics");
  NCCheckBox = AddBox(general, "NCCheckBox", "Network Chart");
  // Only clicked is connected; it fires on user clicks and not on setChecked, so when one handler
  // changes the other box, the other handler is not called back.
  connect(PSCheckBox, &QCheckBox::clicked, this, &TZVHtmlExpOptForm::PSCheckBoxClick);
  connect(PACheckBox, &QCheckBox::clicked, this, &TZVHtmlExpOptForm::PACheckBoxClick);

  QDialogButtonBox* buttons = OkCancelButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

// The box is parented to its group and added to the group's layout. Starting checked matches the
// all-true defaults of HtmlExportChoices, so an untouched dialog gives the same choices as a
// default-constructed struct.
QCheckBox* TZVHtmlExpOptForm::AddBox(QGroupBox* group, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, group);
  box->setObjectName(name);
  box->setChecked(true);
  group->layout()->addWidget(box);
  return box;
}

// Example: with both boxes checked, clicking the summary off also unchecks the details; clicking
// it back on leaves the details unchecked.
void TZVHtmlExpOptForm::PSCheckBoxClick(bool checked) {
  if (!checked) PACheckBox->setChecked(false);
}

// Together with PSCheckBoxClick, this keeps the details checked, through clicks, only while the
// summary is checked.
void TZVHtmlExpOptForm::PACheckBoxClick(bool checked) {
  if (checked) PSCheckBox->setChecked(true);
}

// Disabling after unchecking keeps these four boxes false in Choices, since the user can no longer
// tick them again.
void TZVHtmlExpOptForm::LeaveOutLiveOnlySections() {
  for (QCheckBox* box : {SDSCheckBox, SDCCheckBox, NSCheckBox, NCCheckBox}) {
    box->setChecked(false);
    box->setEnabled(false);
    box->setToolTip("Counted only while capturing live");
  }
}

// Every field is assigned from its box, so none of the struct's defaults survive into the result.
HtmlExportChoices TZVHtmlExpOptForm::Choices() const {
  HtmlExportChoices choices;
  choices.macTraffic = MTSCheckBox->isChecked();
  choices.macTable = MSCheckBox->isChecked();
  choices.macChart = MCCheckBox->isChecked();
  choices.protocolTable = PRSCheckBox->isChecked();
  choices.protocolChart = PRCCheckBox->isChecked();
  choices.sizeTable = SDSCheckBox->isChecked();
  choices.sizeChart = SDCCheckBox->isChecked();
  choices.ipTraffic = IPSCheckBox->isChecked();
  choices.ipTable = ISCheckBox->isChecked();
  choices.ipChart = ICCheckBox->isChecked();
  choices.packetSummary = PSCheckBox->isChecked();
  choices.packetDetails = PACheckBox->isChecked();
  choices.generalTable = NSCheckBox->isChecked();
  choices.generalChart = NCCheckBox->isChecked();
  return choices;
}

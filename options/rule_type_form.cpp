/*
 * Shows one radio button per match type inside a QButtonGroup whose ids are the ZV_MATCH
 * constants, so the checked button's id is itself the match type. MatchType returns that id, or
 * the value the dialog was started on when no button is checked.
 */
#include "options/rule_type_form.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/profiles/rule_tree.h"
#include "widgets/dialog_buttons.h"

TRuleTypeForm::TRuleTypeForm(LONG matchType, QWidget* parent) : CentredDialog(parent), startType_(matchType) {
  setObjectName("TRuleTypeForm");
  setWindowTitle("Rule Type");
  setModal(true);

  auto* group = new QGroupBox("Rule Type: ", this);
  group->setObjectName("RuleTypeGroup");
  auto* path = new QRadioButton("MATCH Protocol Path", group);
  path->setObjectName("ProtocolPathRadio");
  auto* pattern = new QRadioButton("MATCH Data Pattern", group);
  pattern->setObjectName("DataPatternRadio");
  choices_ = new QButtonGroup(this);
  // The button ids must equal the ZV_MATCH values, because MatchType returns checkedId()
  // unchanged.
  choices_->addButton(path, ZV_MATCH_PROTOCOL_PATH);
  choices_->addButton(pattern, ZV_MATCH_DATA_PATTERN);
  // button() gives null for an id that is not in the group, so any other starting value leaves
  // both buttons unchecked.
  if (QAbstractButton* start = choices_->button(matchType)) start->setChecked(true);
  auto* choices = new QVBoxLayout(group);
  choices->addWidget(path);
  choices->addWidget(pattern);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(OkCancelButtons(this));
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

LONG TRuleTypeForm::MatchType() const {
  int chosen = choices_->checkedId();
  // checkedId() is -1 when nothing is checked; started on 5 and closed without a choice, the
  // result is 5.
  return chosen < 0 ? startType_ : chosen;
}

// "Rule Type": whether a rule node tests the protocol path or a data pattern.
#pragma once

#include "sdk/zvsdk.h"
#include "widgets/centred_dialog.h"

class QButtonGroup;

class TRuleTypeForm : public CentredDialog {
  Q_OBJECT

 public:
  // Starts on the match type (no choice made for values other than 0 and 1).
  explicit TRuleTypeForm(LONG matchType, QWidget* parent = nullptr);

  // The choice; the starting value when nothing is chosen.
  LONG MatchType() const;

 private:
  LONG startType_;
  QButtonGroup* choices_;
};

// The send options dialog: a pause between frames (or none) and a number of rounds (or
// continuous sending).
#pragma once

#include <QDialog>

#include "engine/capture/send_frames.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

class TPktGenOptForm : public QDialog {
  Q_OBJECT

 public:
  // Shows the options: a delay of 0 leaves "Delay" unticked, a repeat of 0 "Continuous".
  explicit TPktGenOptForm(const SendOptions& options, QWidget* parent = nullptr);

  // The options as the dialog shows them: 0 for an unticked delay or continuous sending.
  SendOptions Options() const;

 public slots:
  // Each spin edit is enabled exactly when its box or button is checked.
  void UpdateEditsEnabled();

 private:
  QWidget* CreateDelayGroup();
  QWidget* CreateRepeatGroup();

  QCheckBox* DelayCheckBox = nullptr;
  QSpinBox* MsSpinEdit = nullptr;
  QRadioButton* ContinuousButton = nullptr;
  QRadioButton* TimeButton = nullptr;
  QSpinBox* TimesSpinEdit = nullptr;
};

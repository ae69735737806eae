/*
 * The dialog for the send options: an optional delay in milliseconds, and either continuous
 * sending or a repeat count. A SendDelay of 0 means no delay and a SendRepeat of 0 means
 * continuous sending; the constructor maps these onto the checkbox and radio buttons, and Options
 * maps the widgets back the same way. UpdateEditsEnabled enables each spin box only while its
 * choice is on.
 */
#include "generator/pkt_gen_opt_form.h"
#include "widgets/dialog_buttons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Both spin boxes take 1 to 2000000000, which fits an int; zero is expressed by the checkbox or
// the Continuous button rather than by a value.
constexpr int kLargestCount = 2000000000;

QSpinBox* CountEdit(QWidget* parent, const char* name) {
  auto* edit = new QSpinBox(parent);
  edit->setObjectName(name);
  edit->setRange(1, kLargestCount);
  edit->setMinimumWidth(120);
  return edit;
}

}  // namespace

TPktGenOptForm::TPktGenOptForm(const SendOptions& options, QWidget* parent) : QDialog(parent) {
  setObjectName("TPktGenOptForm");
  setWindowTitle("Packet Send Option ");
  setFont(QFont("Courier New"));
  setModal(true);

  QDialogButtonBox* buttons = OkCancelButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CreateDelayGroup());
  layout->addWidget(CreateRepeatGroup());
  layout->addWidget(buttons);

  DelayCheckBox->setChecked(options.SendDelay != 0);
  // A larger stored value is clamped before the int cast, so 3000000000 shows as 2000000000; with
  // no delay, the spin box keeps its minimum of 1.
  if (options.SendDelay != 0) MsSpinEdit->setValue(static_cast<int>(std::min<DWORD>(options.SendDelay, kLargestCount)));
  TimeButton->setChecked(options.SendRepeat != 0);
  ContinuousButton->setChecked(options.SendRepeat == 0);
  if (options.SendRepeat != 0) {
    TimesSpinEdit->setValue(static_cast<int>(std::min<DWORD>(options.SendRepeat, kLargestCount)));
  }
  // setChecked does not emit clicked, so the enabled states are set here once.
  UpdateEditsEnabled();
}

QWidget* TPktGenOptForm::CreateDelayGroup() {
  auto* group = new QGroupBox("Send type: ", this);
  DelayCheckBox = new QCheckBox("Delay", group);
  DelayCheckBox->setObjectName("DelayCheckBox");
  MsSpinEdit = CountEdit(group, "MsSpinEdit");
  // clicked fires only on user action, which is why the constructor calls UpdateEditsEnabled
  // itself.
  connect(DelayCheckBox, &QCheckBox::clicked, this, &TPktGenOptForm::UpdateEditsEnabled);
  auto* row = new QHBoxLayout(group);
  row->addWidget(DelayCheckBox);
  row->addWidget(MsSpinEdit);
  row->addWidget(new QLabel("Millisecond(s)", group));
  return group;
}

QWidget* TPktGenOptForm::CreateRepeatGroup() {
  auto* group = new QGroupBox("Send:", this);
  ContinuousButton = new QRadioButton("&Continuous", group);
  ContinuousButton->setObjectName("ContinuousButton");
  TimeButton = new QRadioButton(group);
  TimeButton->setObjectName("TimeButton");
  // This default is overridden by the constructor from the given options.
  TimeButton->setChecked(true);
  TimesSpinEdit = CountEdit(group, "TimesSpinEdit");
  connect(ContinuousButton, &QRadioButton::clicked, this, &TPktGenOptForm::UpdateEditsEnabled);
  connect(TimeButton, &QRadioButton::clicked, this, &TPktGenOptForm::UpdateEditsEnabled);
  auto* times = new QHBoxLayout;
  times->addWidget(TimeButton);
  times->addWidget(TimesSpinEdit);
  times->addWidget(new QLabel("time(s)", group));
  auto* column = new QVBoxLayout(group);
  column->addWidget(ContinuousButton);
  column->addLayout(times);
  return group;
}

void TPktGenOptForm::UpdateEditsEnabled() {
  MsSpinEdit->setEnabled(DelayCheckBox->isChecked());
  TimesSpinEdit->setEnabled(TimeButton->isChecked());
}

// For example, Delay checked at 50 with 3 times gives delay 50 and repeat 3, while Delay unchecked
// with Continuous gives 0 and 0.
SendOptions TPktGenOptForm::Options() const {
  SendOptions options;
  options.SendDelay = DelayCheckBox->isChecked() ? static_cast<DWORD>(MsSpinEdit->value()) : 0;
  options.SendRepeat = TimeButton->isChecked() ? static_cast<DWORD>(TimesSpinEdit->value()) : 0;
  return options;
}

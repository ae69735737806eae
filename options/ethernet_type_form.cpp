/*
 * Builds a small dialog that asks for one type number in a spin box taking decimal or
 * "0x"-prefixed hexadecimal text. The range starts as kSmallestEthertype to kLargestEthertype with
 * kStartEthertype shown; Retitle lets a caller change the caption, label and range before exec,
 * and Value reads the number afterwards.
 */
#include "options/ethernet_type_form.h"
#include "widgets/dialog_buttons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A spin box that also takes hexadecimal numbers written with "0x" in front.
class HexPrefixSpinBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // "0x1F" gives 31 and " 42 " gives 42; text that fails to parse gives 0, which validate keeps
  // from being accepted.
  int valueFromText(const QString& text) const override {
    const QString trimmed = text.trimmed();
    bool hex = trimmed.startsWith("0x", Qt::CaseInsensitive);
    return hex ? trimmed.mid(2).toInt(nullptr, 16) : trimmed.toInt();
  }

  QValidator::State validate(QString& text, int&) const override {
    const QString trimmed = text.trimmed();
    // Lets the user clear the field or type "0x" before the digits.
    if (trimmed.isEmpty() || trimmed.compare("0x", Qt::CaseInsensitive) == 0) return QValidator::Intermediate;
    bool hex = trimmed.startsWith("0x", Qt::CaseInsensitive);
    bool ok = false;
    int value = hex ? trimmed.mid(2).toInt(&ok, 16) : trimmed.toInt(&ok, 10);
    if (!ok || value < 0) return QValidator::Invalid;
    // A value above the maximum cannot become valid by typing more digits, so it is refused; one
    // below the minimum may still grow, e.g. "15" on the way to "1500", so it is only
    // Intermediate.
    if (value > maximum()) return QValidator::Invalid;
    return value < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
  }
};

}  // namespace

TEthernetTypeForm::TEthernetTypeForm(QWidget* parent) : CentredDialog(parent) {
  setObjectName("TEthernetTypeForm");
  setWindowTitle("Ethernet Type");
  TypeLabel = new QLabel("Ethernet Type:", this);
  TypeLabel->setObjectName("TypeLabel");
  TypeSpinEdit = new HexPrefixSpinBox(this);
  TypeSpinEdit->setObjectName("TypeSpinEdit");
  TypeSpinEdit->setRange(kSmallestEthertype, kLargestEthertype);
  TypeSpinEdit->setValue(kStartEthertype);

  QDialogButtonBox* buttons = OkCancelButtons(this);

  auto* grid = new QGridLayout;
  grid->addWidget(TypeLabel, 0, 0);
  grid->addWidget(TypeSpinEdit, 0, 1);
  grid->addWidget(new QLabel("'0x' is Hex Prefix", this), 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TEthernetTypeForm::Retitle(const QString& title, int minimum, int maximum) {
  setWindowTitle(title);
  TypeLabel->setText(title);
  // QSpinBox pulls the current value into the new range, so 2048 becomes the new maximum if that
  // is smaller.
  TypeSpinEdit->setRange(minimum, maximum);
}

int TEthernetTypeForm::Value() const { return TypeSpinEdit->value(); }

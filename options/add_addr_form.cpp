/*
 * Dialog that edits a copy of one address-book entry. The type box switches a stacked field
 * between a hardware-address edit and an IPv4 edit. OK stays disabled until a type is chosen and
 * the name and address texts are not empty. On OK the controls are written back into the stored
 * entry, which keeps the fields the dialog does not show, and the dialog is accepted; the caller
 * then reads Entry().
 */
#include "options/add_addr_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cstring>

#include "options/address_texts.h"
#include "options/dialog_title.h"
#include "options/hardware_address_edit.h"
#include "sdk/text_copy.h"
#include "widgets/dialog_buttons.h"
#include "widgets/ipv4_address_edit.h"

namespace {

// Positions of the type box's items.
constexpr int kEthernetItem = 0;
// These type box positions also match the order of the stacked address fields.
constexpr int kIpItem = 1;
// Visible height of the description box, in text lines.
constexpr int kDescriptionLines = 5;

// Any other address type gives -1, which leaves the type box empty and OK disabled.
int TypeItem(DWORD addressType) {
  if (addressType == ZV_ADDRESS_MAC) return kEthernetItem;
  if (addressType == ZV_ADDRESS_IP) return kIpItem;
  return -1;
}

}  // namespace

TAddAddrForm::TAddAddrForm(QWidget* parent) : CentredDialog(parent) {
  setObjectName("TAddAddrForm");
  setWindowTitle("Add Address");

  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setMaxLength(kNameLength);
  TypeComboBox = new QComboBox(this);
  TypeComboBox->setObjectName("TypeComboBox");
  TypeComboBox->addItems({"Ethernet", "IP"});
  // No type is chosen at first, so the user must pick one before OK is enabled.
  TypeComboBox->setCurrentIndex(-1);
  MacAddrEdit = new HardwareAddressEdit(this);
  MacAddrEdit->setObjectName("MacAddrEdit");
  IPAddrEdit = new Ipv4AddressEdit(this);
  IPAddrEdit->setObjectName("IPAddrEdit");
  // Both edits use one font, so swapping the address field keeps its look.
  IPAddrEdit->setFont(MacAddrEdit->font());
  addressFields_ = new QStackedLayout;
  addressFields_->addWidget(MacAddrEdit);
  addressFields_->addWidget(IPAddrEdit);
  DescriptionMemo = new QPlainTextEdit(this);
  DescriptionMemo->setObjectName("DescriptionMemo");
  DescriptionMemo->setFixedHeight(DescriptionMemo->fontMetrics().lineSpacing() * kDescriptionLines);

  QDialogButtonBox* buttons = OkCancelButtons(this, [this] { OKBtnClick(); });
  OKBtn = OkButton(buttons);
  OKBtn->setEnabled(false);
  connect(NameEdit, &QLineEdit::textChanged, this, &TAddAddrForm::UpdateOkButton);
  connect(MacAddrEdit, &QLineEdit::textChanged, this, &TAddAddrForm::UpdateOkButton);
  connect(TypeComboBox, &QComboBox::currentIndexChanged, this, &TAddAddrForm::TypeComboBoxChange);
  connect(DescriptionMemo, &QPlainTextEdit::textChanged, this, &TAddAddrForm::DescriptionMemoChange);

  auto* form = new QFormLayout;
  form->addRow("Name:", NameEdit);
  form->addRow("Type:", TypeComboBox);
  form->addRow("Address:", addressFields_);
  form->addRow("Description:", DescriptionMemo);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeDialogTitle(this, "Network Address"));
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAddAddrForm::SetEntry(const ZV_NETWORK_ADDRESS& entry) {
  // The whole entry is kept, so fields with no control, such as the flags, come back unchanged on
  // OK.
  entry_ = entry;
  NameEdit->setText(FieldText(entry.Name));
  DescriptionMemo->setPlainText(FieldText(entry.AddressDescription));
  // Changing the index runs TypeComboBoxChange, which shows the matching address field and updates
  // OK.
  TypeComboBox->setCurrentIndex(TypeItem(entry.AddressType));
  if (entry.AddressType == ZV_ADDRESS_MAC) MacAddrEdit->SetAddress(entry.Address);
  if (entry.AddressType == ZV_ADDRESS_IP) IPAddrEdit->SetAddress(entry.Address);
}

void TAddAddrForm::TypeComboBoxChange() {
  addressFields_->setCurrentWidget(TypeComboBox->currentIndex() == kIpItem ? static_cast<QWidget*>(IPAddrEdit)
                                                                            : MacAddrEdit);
  UpdateOkButton();
}

// The description keeps at most its first 100 characters.
void TAddAddrForm::DescriptionMemoChange() {
  const QString text = DescriptionMemo->toPlainText();
  // Setting the trimmed text emits textChanged again, and that call stops here at the limit.
  // Example: pasting 130 characters keeps the first 100.
  if (text.size() <= kDescriptionLength) return;
  DescriptionMemo->setPlainText(text.left(kDescriptionLength));
  // Puts the caret at the end so typing continues after the kept text.
  DescriptionMemo->moveCursor(QTextCursor::End);
}

void TAddAddrForm::UpdateOkButton() {
  OKBtn->setEnabled(TypeComboBox->currentIndex() >= 0 && !MacAddrEdit->text().isEmpty() &&
                    !NameEdit->text().isEmpty());
}

void TAddAddrForm::ReadAddress() {
  // Cleared first so a shorter address leaves no bytes of an earlier, longer one.
  std::memset(entry_.Address, 0, sizeof entry_.Address);
  if (TypeComboBox->currentIndex() == kEthernetItem) {
    entry_.AddressType = ZV_ADDRESS_MAC;
    const auto address = MacAddrEdit->Address();
    std::memcpy(entry_.Address, address.data(), address.size());
  } else {
    entry_.AddressType = ZV_ADDRESS_IP;
    const auto address = IPAddrEdit->Address();
    std::memcpy(entry_.Address, address.data(), address.size());
  }
}

void TAddAddrForm::OKBtnClick() {
  // Refuses to accept while the OK button is disabled.
  if (!OKBtn->isEnabled()) return;
  ReadAddress();
  // Name and description are copied into the entry's fixed text fields.
  CopyTextField(entry_.Name, NameEdit->text().toStdString());
  CopyTextField(entry_.AddressDescription, DescriptionMemo->toPlainText().toStdString());
  accept();
}

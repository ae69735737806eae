// "Add Address": edits one address book entry (name, type, address, description).
#pragma once

#include "sdk/zvsdk.h"
#include "widgets/centred_dialog.h"

class HardwareAddressEdit;
class Ipv4AddressEdit;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

class TAddAddrForm : public CentredDialog {
  Q_OBJECT

 public:
  static constexpr int kNameLength = 63;
  static constexpr int kDescriptionLength = 100;

  explicit TAddAddrForm(QWidget* parent = nullptr);

  // Fills the controls from an entry to modify; its flags come back unchanged.
  void SetEntry(const ZV_NETWORK_ADDRESS& entry);
  // The entry as OK read it from the controls.
  const ZV_NETWORK_ADDRESS& Entry() const { return entry_; }

 public slots:
  void TypeComboBoxChange();
  void DescriptionMemoChange();
  void OKBtnClick();

 private:
  void UpdateOkButton();
  void ReadAddress();

  QLineEdit* NameEdit = nullptr;
  QComboBox* TypeComboBox = nullptr;
  QStackedLayout* addressFields_ = nullptr;
  HardwareAddressEdit* MacAddrEdit = nullptr;
  Ipv4AddressEdit* IPAddrEdit = nullptr;
  QPlainTextEdit* DescriptionMemo = nullptr;
  QPushButton* OKBtn = nullptr;
  ZV_NETWORK_ADDRESS entry_{};
};

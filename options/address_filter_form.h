// The design shared by the two address filter entry dialogs ("Add Mac Address" and "Add
// IP Address"): two stations picked from the address book, a direction, a type from the
// decoder's type table (or another number), and Include or Exclude. What differs between
// the two is an AddressFilterKind.
#pragma once

#include <string>
#include <vector>

#include "engine/dissection/type_tables.h"
#include "sdk/zvsdk.h"
#include "widgets/centred_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct AddressFilterKind {
  DWORD addressType;         // the stations' address type
  const char* objectName;
  const char* caption;
  const char* refusal;       // shown when a station of the other type is picked
  const char* typeLabel;
  bool fixedSize;
  bool (*typeTable)(std::vector<TypeTableEntry>& entries);
  const char* itemFormat;    // a table entry in the type box: name, then number
  int family;                // ZV_FILTER_FAMILY_*: how a modified entry's type is shown
  const char* otherTitle;    // the number dialog's caption and label; null keeps its own
  int otherMinimum;
  int otherMaximum;
};

class AddressFilterForm : public CentredDialog {
  Q_OBJECT

 public:
  // Fills the controls from an existing entry.
  void SetFilter(const ZV_ETHERNET_FILTER& filter);
  // The entry as OK read it from the controls.
  const ZV_ETHERNET_FILTER& Filter() const { return filter_; }

 public slots:
  void Station1BtnClick();
  void Station2BtnClick();
  void TypeComboBoxSelect(int index);
  void OKBtnClick();

 protected:
  AddressFilterForm(const AddressFilterKind& kind, QWidget* parent);

 private:
  QLayout* CreateStationRow(int number, QLineEdit*& field);
  void CreateTypeBox();
  void FillTypeBox();
  void PickStation(ZV_NETWORK_ADDRESS& station, QLineEdit* field);
  // Selects the item that shows `text`, or a custom item for that type made to show it.
  void ShowType(WORD type, const QString& text);
  void UpdateOkButton();

  const AddressFilterKind& kind_;
  QLineEdit* Station1Edit = nullptr;
  QLineEdit* Station2Edit = nullptr;
  QComboBox* DirComboBox = nullptr;
  QComboBox* TypeComboBox = nullptr;
  QRadioButton* IncludeRadioBtn = nullptr;
  QRadioButton* ExcludeRadioBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  ZV_ETHERNET_FILTER filter_{};
};

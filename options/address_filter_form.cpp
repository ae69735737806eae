/*
 * Builds and runs one address filter entry dialog whose texts, station address type and type table
 * all come from an AddressFilterKind. SetFilter loads an existing entry into both the controls and
 * filter_. The station buttons write picked address book entries straight into filter_, while
 * direction, mode and type stay in their controls until OKBtnClick copies them in. Every change to
 * a station or to the type runs UpdateOkButton, which keeps OK disabled until both stations have
 * the kind's address type and a real type number is selected.
 */
#include "options/address_filter_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/core/status.h"
#include "options/addr_book_form.h"
#include "options/address_texts.h"
#include "options/ethernet_type_form.h"
#include "options/filter_entry_text.h"
#include "widgets/dialog_buttons.h"

namespace {

// Roles of TypeComboBox items: kTypeRole holds the number that OKBtnClick stores as FilterType, or
// kOtherItem on the item that asks for a number.
constexpr int kTypeRole = Qt::UserRole;        // the item's type number, or kOtherItem
// Set only on the one item ShowType inserts for a type missing from the table; later calls reuse
// that item instead of adding another.
constexpr int kCustomRole = Qt::UserRole + 1;  // true on the item made for a number typed
constexpr int kOtherItem = -1;

// Custom items store a WORD, which can never be -1, so only the "Other..." item answers true.
bool IsOther(const QComboBox* box, int index) { return box->itemData(index, kTypeRole).toInt() == kOtherItem; }

}  // namespace

// kind_ is kept as a reference, so the AddressFilterKind passed in must outlive the dialog.
AddressFilterForm::AddressFilterForm(const AddressFilterKind& kind, QWidget* parent)
    : CentredDialog(parent), kind_(kind) {
  setObjectName(kind_.objectName);
  setWindowTitle(kind_.caption);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Station 1:", this), 0, 0);
  grid->addLayout(CreateStationRow(1, Station1Edit), 0, 1);
  grid->addWidget(new QLabel("Station 2:", this), 1, 0);
  grid->addLayout(CreateStationRow(2, Station2Edit), 1, 1);
  DirComboBox = new QComboBox(this);
  DirComboBox->setObjectName("DirComboBox");
  DirComboBox->addItems({"<->", "-->", "<--"});
  grid->addWidget(new QLabel("Dir .", this), 2, 0);
  grid->addWidget(DirComboBox, 2, 1);
  CreateTypeBox();
  grid->addWidget(new QLabel(kind_.typeLabel, this), 3, 0);
  grid->addWidget(TypeComboBox, 3, 1);

  auto* mode = new QGroupBox("Mode:", this);
  IncludeRadioBtn = new QRadioButton("Include", mode);
  IncludeRadioBtn->setObjectName("IncludeRadioBtn");
  IncludeRadioBtn->setChecked(true);
  ExcludeRadioBtn = new QRadioButton("Exclude", mode);
  ExcludeRadioBtn->setObjectName("ExcludeRadioBtn");
  auto* modeRow = new QHBoxLayout(mode);
  modeRow->addWidget(IncludeRadioBtn);
  modeRow->addWidget(ExcludeRadioBtn);

  QDialogButtonBox* buttons = OkCancelButtons(this, [this] { OKBtnClick(); });
  OKBtn = OkButton(buttons);
  // OK stays disabled until UpdateOkButton finds both stations and a type acceptable.
  OKBtn->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(mode);
  layout->addWidget(buttons);
  if (kind_.fixedSize) layout->setSizeConstraint(QLayout::SetFixedSize);
}

// `field` is a reference so the caller's member pointer is set here; the edit is read-only because
// only PickStation fills it, and `number` chooses which station slot the button calls.
QLayout* AddressFilterForm::CreateStationRow(int number, QLineEdit*& field) {
  field = new QLineEdit(this);
  field->setObjectName(QString("Station%1Edit").arg(number));
  field->setReadOnly(true);
  auto* button = new QToolButton(this);
  button->setObjectName(QString("Station%1Btn").arg(number));
  button->setText("...");
  connect(button, &QToolButton::clicked, this,
          number == 1 ? &AddressFilterForm::Station1BtnClick : &AddressFilterForm::Station2BtnClick);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(field, 1);
  row->addWidget(button);
  return row;
}

void AddressFilterForm::CreateTypeBox() {
  TypeComboBox = new QComboBox(this);
  TypeComboBox->setObjectName("TypeComboBox");
  connect(TypeComboBox, &QComboBox::activated, this, &AddressFilterForm::TypeComboBoxSelect);
  FillTypeBox();
}

// "Any(0)", the decoder's table, "Other..."; nothing at all when the decoder gives no table.
void AddressFilterForm::FillTypeBox() {
  std::vector<TypeTableEntry> table;
  // When typeTable fails, the box stays empty, so currentIndex is -1 and UpdateOkButton never
  // enables OK; SetFilter also skips ShowType for an empty box.
  if (!kind_.typeTable(table)) return;
  TypeComboBox->addItem("Any(0)", 0);
  for (const TypeTableEntry& entry : table) {
    // Each item's data is its type number, which OKBtnClick reads back through kTypeRole.
    TypeComboBox->addItem(QString::asprintf(kind_.itemFormat, entry.name.c_str(), entry.type), entry.type);
  }
  TypeComboBox->addItem("Other...", kOtherItem);
  TypeComboBox->setCurrentIndex(0);
}

void AddressFilterForm::SetFilter(const ZV_ETHERNET_FILTER& filter) {
  filter_ = filter;
  Station1Edit->setText(StationText(filter_.Station1));
  Station2Edit->setText(StationText(filter_.Station2));
  // A Direction outside the three combo entries keeps the current choice; the next line checks
  // Include only for Mode 0 and Exclude for any other value.
  LONG direction = filter_.Direction;
  if (direction >= 0 && direction < DirComboBox->count()) DirComboBox->setCurrentIndex(direction);
  (filter_.Mode == 0 ? IncludeRadioBtn : ExcludeRadioBtn)->setChecked(true);
  if (TypeComboBox->count() > 0) {
    // The entry's type text is looked up among the items; if the table lacks it, ShowType makes a
    // custom item for it.
    ShowType(filter_.FilterType, FilterTypeText(kind_.family, filter_.FilterType, FilterTypeView::EntryDialog));
  }
  UpdateOkButton();
}

void AddressFilterForm::ShowType(WORD type, const QString& text) {
  // With Any, three table entries and Other..., count is 5; a text not found gets a custom item
  // inserted at index 4, pushing Other... to 5. A match on the Other... item counts as not found,
  // so that item keeps kOtherItem.
  int index = TypeComboBox->findText(text);
  if (index < 0 || IsOther(TypeComboBox, index)) {
    index = TypeComboBox->findData(true, kCustomRole);
    if (index < 0) {
      index = TypeComboBox->count() - 1;  // in front of "Other..."
      TypeComboBox->insertItem(index, text);
      TypeComboBox->setItemData(index, true, kCustomRole);
    }
    // Also reached when an existing custom item is reused, overwriting its previous text and type.
    TypeComboBox->setItemText(index, text);
    TypeComboBox->setItemData(index, type, kTypeRole);
  }
  TypeComboBox->setCurrentIndex(index);
}

void AddressFilterForm::TypeComboBoxSelect(int index) {
  if (IsOther(TypeComboBox, index)) {
    // The number dialog opens only for the Other... item; any other item just rechecks OK.
    TEthernetTypeForm typeForm(this);
    if (kind_.otherTitle != nullptr) typeForm.Retitle(kind_.otherTitle, kind_.otherMinimum, kind_.otherMaximum);
    if (typeForm.exec() == QDialog::Accepted) {
      WORD type = static_cast<WORD>(typeForm.Value());
      // A custom number reads as four hex digits, e.g. 2048 becomes "0x0800".
      ShowType(type, QString::asprintf("0x%04X", type));
    } else {
      // Cancelling leaves nothing selected instead of Other..., which keeps OK disabled until a
      // type is chosen.
      TypeComboBox->setCurrentIndex(-1);
    }
  }
  UpdateOkButton();
}

void AddressFilterForm::PickStation(ZV_NETWORK_ADDRESS& station, QLineEdit* field) {
  // The address book reopens until the user cancels or picks an entry of the kind's address type;
  // a wrong type shows kind_.refusal and loops.
  for (;;) {
    TAddrBookForm book(TAddrBookForm::Mode::Picker, this);
    if (book.exec() != QDialog::Accepted) return;
    if (book.PickedEntry().AddressType == kind_.addressType) {
      // Stored into filter_ at once; direction, mode and type are read only in OKBtnClick.
      station = book.PickedEntry();
      field->setText(StationText(station));
      UpdateOkButton();
      return;
    }
    ShowMessage(MessageKind::Information, "ERROR", kind_.refusal);
  }
}

void AddressFilterForm::Station1BtnClick() { PickStation(filter_.Station1, Station1Edit); }

void AddressFilterForm::Station2BtnClick() { PickStation(filter_.Station2, Station2Edit); }

void AddressFilterForm::UpdateOkButton() {
  bool stations = filter_.Station1.AddressType == kind_.addressType &&
                  filter_.Station2.AddressType == kind_.addressType;
  int type = TypeComboBox->currentIndex();
  // Index -1 (nothing selected) and the Other... item both keep OK disabled.
  OKBtn->setEnabled(stations && type >= 0 && !IsOther(TypeComboBox, type));
}

void AddressFilterForm::OKBtnClick() {
  // The enabled check applies UpdateOkButton's rules however this slot is reached.
  if (!OKBtn->isEnabled()) return;
  // Include gives Mode 0 and Exclude 1; Direction is the combo index (0 "<->", 1 "-->", 2 "<--"),
  // and Any(0) gives FilterType 0.
  filter_.Mode = IncludeRadioBtn->isChecked() ? 0 : 1;
  filter_.Direction = DirComboBox->currentIndex();
  filter_.FilterType = static_cast<WORD>(TypeComboBox->currentData(kTypeRole).toInt());
  accept();
}

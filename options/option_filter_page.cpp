// The "Advance Filter" page: the address filter families whose decoders keep a table,
// each with its switch, and the entries of the family shown.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/profiles/filter_tables.h"
#include "options/address_texts.h"
#include "options/filter_entry_dialogs.h"
#include "options/filter_entry_text.h"
#include "options/option_form.h"
#include "options/option_images.h"

namespace {

// The type column follows Station 1, Dir., Station 2 and Mode, and exists only while a family is
// shown.
constexpr int kTypeColumn = 4;
constexpr int kTypeColumnWidth = 100;

struct FamilyName {
  int family;
  const char* item;      // the FilterListBox item
  const char* protocol;  // the decoder's protocol name
  const char* typeColumn;
};
// Families are tried in this order, and FillFilterList takes index 0 for Ethernet and index 1 for
// any other family.
constexpr FamilyName kFamilies[] = {
    {ZV_FILTER_FAMILY_ETHERNET, "Ethernet", kEthernetFilterProtocol, "Ether Type"},
    {ZV_FILTER_FAMILY_IP, "IP", kIpFilterProtocol, "Protocol"},
};

QToolButton* SmallButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  return button;
}

}  // namespace

QWidget* TOptionForm::CreateFilterPage() {
  auto* page = new QWidget;
  FilterListBox = new QListWidget(page);
  FilterListBox->setObjectName("FilterListBox");
  FilterListBox->setMaximumWidth(110);
  connect(FilterListBox, &QListWidget::currentRowChanged, this, &TOptionForm::FilterListBoxClick);
  connect(FilterListBox, &QListWidget::itemChanged, this, &TOptionForm::FilterListBoxCheck);

  // The table starts with the four shared columns; FillFilterList adds the fifth, type column for
  // the family shown.
  FilterListView = new QTableWidget(0, 4, page);
  FilterListView->setObjectName("FilterListView");
  FilterListView->setHorizontalHeaderLabels({"Station 1", "Dir .", "Station 2", "Mode"});
  FilterListView->setShowGrid(true);
  FilterListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FilterListView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Entries change only through the Add, Delete and Modify buttons and their dialogs.
  FilterListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FilterListView->verticalHeader()->hide();
  FilterListView->setFont(QFont("Courier New"));

  FilterAddBtn = SmallButton(page, "FilterAddBtn", "+", "Add");
  FilterDelBtn = SmallButton(page, "FilterDelBtn", "-", "Delete");
  FilterModifyBtn = SmallButton(page, "FilterModifyBtn", "..", "Modify");
  connect(FilterAddBtn, &QToolButton::clicked, this, &TOptionForm::FilterAddBtnClick);
  connect(FilterDelBtn, &QToolButton::clicked, this, &TOptionForm::FilterDelBtnClick);
  connect(FilterModifyBtn, &QToolButton::clicked, this, &TOptionForm::FilterModifyBtnClick);

  auto* buttons = new QVBoxLayout;
  for (QToolButton* button : {FilterAddBtn, FilterDelBtn, FilterModifyBtn}) buttons->addWidget(button);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(FilterListBox);
  layout->addWidget(FilterListView, 1);
  layout->addLayout(buttons);
  return page;
}

void TOptionForm::LoadFilterFamilies() {
  FilterListBox->clear();
  for (const FamilyName& name : kFamilies) {
    PROTOCOL_HANDLE protocol = FindFilterProtocol(name.protocol);
    // A family whose decoder is not found gets no list row. FilterListBox rows and families_
    // therefore stay index-aligned, and ApplyFilterFamilies relies on that pairing.
    if (protocol == nullptr) continue;
    FilterFamily family{name.family, protocol, {}};
    // entries is a working copy; the decoder's table changes only in ApplyFilterFamilies.
    GetFilterTable(protocol, family.entries);
    DWORD enabled = 0;
    GetFilterEnable(protocol, &enabled);
    auto* item = new QListWidgetItem(name.item, FilterListBox);
    // The check box carries the family's switch. Setting it here fires itemChanged, which
    // FilterListBoxCheck ignores while loading_ is set.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(enabled != 0 ? Qt::Checked : Qt::Unchecked);
    families_.push_back(std::move(family));
  }
  // No family is shown after loading, so the entry list and its buttons stay hidden until a family
  // is picked.
  FilterListBox->setCurrentRow(-1);
  shownFamily_ = -1;
  FillFilterList();
  UpdateFilterControls();
}

TOptionForm::FilterFamily* TOptionForm::ShownFamily() {
  // Returns nullptr when no family is picked, e.g. right after loading, when shownFamily_ is -1.
  if (shownFamily_ < 0 || static_cast<size_t>(shownFamily_) >= families_.size()) return nullptr;
  return &families_[shownFamily_];
}

void TOptionForm::FilterListBoxClick() {
  int row = FilterListBox->currentRow();
  // Clicking the family already shown does nothing.
  if (row < 0 || row == shownFamily_) return;
  ShowFamily(row);
}

void TOptionForm::ShowFamily(int row) {
  shownFamily_ = row;
  FillFilterList();
  UpdateFilterControls();
}

void TOptionForm::FilterListBoxCheck(QListWidgetItem* item) {
  if (loading_) return;
  int row = FilterListBox->row(item);
  // Checking another family's box selects it, and the selection shows that family through
  // FilterListBoxClick. For the family already shown, only visibility needs updating.
  if (row != shownFamily_) {
    FilterListBox->setCurrentRow(row);
  } else {
    UpdateFilterControls();
  }
  SetModified(true);
}

void TOptionForm::FillFilterList() {
  FilterListView->setRowCount(0);
  FilterFamily* family = ShownFamily();
  // The table has four columns with no family and five with one, so the type column appears only
  // while a family is shown.
  FilterListView->setColumnCount(family == nullptr ? 4 : 5);
  if (family == nullptr) return;
  const FamilyName& name = kFamilies[family->family == ZV_FILTER_FAMILY_ETHERNET ? 0 : 1];
  FilterListView->setHorizontalHeaderItem(kTypeColumn, new QTableWidgetItem(name.typeColumn));
  FilterListView->setColumnWidth(kTypeColumn, kTypeColumnWidth);
  // Rows are added in the order of the working copy, so table row i is entries[i].
  for (const ZV_ETHERNET_FILTER& entry : family->entries) {
    int row = FilterListView->rowCount();
    FilterListView->insertRow(row);
    SetFilterRow(row, entry, family->family);
  }
}

void TOptionForm::SetFilterRow(int row, const ZV_ETHERNET_FILTER& entry, int family) {
  FilterListView->setItem(row, 0, new QTableWidgetItem(StationText(entry.Station1)));
  auto* direction = new QTableWidgetItem;
  direction->setIcon(DirectionImage(entry.Direction));
  FilterListView->setItem(row, 1, direction);
  FilterListView->setItem(row, 2, new QTableWidgetItem(StationText(entry.Station2)));
  FilterListView->setItem(row, 3, new QTableWidgetItem(FilterModeText(entry.Mode)));
  // The entry list shows an EtherType name alone, without the number the entry dialog adds.
  FilterListView->setItem(row, kTypeColumn, new QTableWidgetItem(FilterTypeText(family, entry.FilterType, FilterTypeView::EntryList)));
}

bool TOptionForm::EditFilterEntry(const FilterFamily& family, ZV_ETHERNET_FILTER* entry, bool modify) {
  if (family.family == ZV_FILTER_FAMILY_ETHERNET) return EditEthernetFilterEntry(this, entry, modify);
  return EditIpFilterEntry(this, entry, modify);
}

void TOptionForm::FilterAddBtnClick() {
  FilterFamily* family = ShownFamily();
  ZV_ETHERNET_FILTER entry{};
  // A new entry starts zeroed, and a cancelled dialog adds nothing.
  if (family == nullptr || !EditFilterEntry(*family, &entry, false)) return;
  // Appending to both the working copy and the table keeps their indices equal.
  family->entries.push_back(entry);
  int row = FilterListView->rowCount();
  FilterListView->insertRow(row);
  SetFilterRow(row, entry, family->family);
  SetModified(true);
}

void TOptionForm::FilterModifyBtnClick() {
  FilterFamily* family = ShownFamily();
  int row = FilterListView->currentRow();
  if (family == nullptr || row < 0 || static_cast<size_t>(row) >= family->entries.size()) return;
  // The dialog edits a copy, so Cancel leaves the stored entry unchanged.
  ZV_ETHERNET_FILTER entry = family->entries[row];
  if (!EditFilterEntry(*family, &entry, true)) return;
  family->entries[row] = entry;
  SetFilterRow(row, entry, family->family);
  SetModified(true);
}

// The entry list and its buttons are there only while the shown family is switched on.
void TOptionForm::UpdateFilterControls() {
  // With no family shown, or with its box unchecked, the entry list and all three buttons are
  // hidden.
  QListWidgetItem* item = shownFamily_ < 0 ? nullptr : FilterListBox->item(shownFamily_);
  bool on = item != nullptr && item->checkState() == Qt::Checked;
  FilterListView->setVisible(on);
  for (QToolButton* button : {FilterAddBtn, FilterDelBtn, FilterModifyBtn}) {
    button->setVisible(on);
    button->setEnabled(on);
  }
}

void TOptionForm::FilterDelBtnClick() {
  FilterFamily* family = ShownFamily();
  int row = FilterListView->currentRow();
  if (family == nullptr || row < 0 || static_cast<size_t>(row) >= family->entries.size()) return;
  // Erasing from the working copy and removing the table row together keep rows and entries
  // aligned.
  family->entries.erase(family->entries.begin() + row);
  FilterListView->removeRow(row);
  SetModified(true);
}

void TOptionForm::ApplyFilterFamilies() {
  for (size_t i = 0; i < families_.size(); ++i) {
    SetFilterTable(families_[i].protocol, families_[i].entries);
    // Row i of FilterListBox belongs to families_[i], because LoadFilterFamilies built them
    // together.
    QListWidgetItem* item = FilterListBox->item(static_cast<int>(i));
    SetFilterEnable(families_[i].protocol, item->checkState() == Qt::Checked ? 1 : 0);
  }
}

/*
 * Dialog listing the Ethernet and IP entries of the address book, in one of two modes: an editor
 * with a Close button, or a picker whose OK keeps the selected entry. Table row i always shows
 * rows_[i]. Every add, modify and delete updates both at the same index and then saves the whole
 * list at once, so Cancel does not undo edits. Entries flagged system or read-only cannot be
 * modified or deleted.
 */
#include "options/addr_book_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/addressbook/address_book.h"
#include "engine/core/status.h"
#include "engine/io/file_failure_text.h"
#include "options/add_addr_form.h"
#include "options/address_texts.h"
#include "options/dialog_title.h"
#include "widgets/proportional_columns.h"

namespace {

// Column order of the table; kColumnWidths gives each column its designed width in pixels.
enum Column { kNameColumn, kTypeColumn, kAddressColumn, kDescriptionColumn, kColumnCount };
constexpr int kColumnWidths[kColumnCount] = {100, 75, 110, 150};

// Only Ethernet and IP entries are put in the list.
bool IsListed(const ZV_NETWORK_ADDRESS& entry) {
  return entry.AddressType == ZV_ADDRESS_MAC || entry.AddressType == ZV_ADDRESS_IP;
}

}  // namespace

TAddrBookForm::TAddrBookForm(Mode mode, QWidget* parent) : CentredDialog(parent), mode_(mode) {
  setObjectName("TAddrBookForm");
  setWindowTitle("Address Book Editor");
  CreateList();

  auto* editButtons = new QHBoxLayout;
  editButtons->addWidget(AddEditButton("NewAddrBtn", "New Address", QStyle::SP_FileIcon,
                                       &TAddrBookForm::NewAddrBtnClick));
  editButtons->addWidget(AddEditButton("ModifyAddrBtn", "Modify Address", QStyle::SP_FileDialogDetailedView,
                                       &TAddrBookForm::ModifyAddrBtnClick));
  editButtons->addWidget(AddEditButton("DelAddrBtn", "Delete Address", QStyle::SP_TrashIcon,
                                       &TAddrBookForm::DelAddrBtnClick));
  editButtons->addStretch();

  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  // Enabled by AddrListViewSelectItem once a row is selected.
  OKBtn->setEnabled(false);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CloseBtn = new QPushButton("Close", this);
  CloseBtn->setObjectName("CloseBtn");
  // Picker mode shows OK and Cancel, the editor shows only Close, and both Cancel and Close
  // reject.
  bool picker = mode_ == Mode::Picker;
  OKBtn->setVisible(picker);
  CancelBtn->setVisible(picker);
  CloseBtn->setVisible(!picker);
  connect(OKBtn, &QPushButton::clicked, this, &TAddrBookForm::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  editButtons->addWidget(OKBtn);
  editButtons->addWidget(CancelBtn);
  editButtons->addWidget(CloseBtn);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(MakeDialogTitle(this, "Address Book"));
  layout->addWidget(AddrListView);
  layout->addLayout(editButtons);
  OpenWideEnoughForTheTexts();
}

// The columns start at their designed widths and keep those proportions as the dialog is
// resized; the dialog opens as wide as it takes to show every text whole, within the screen.
void TAddrBookForm::OpenWideEnoughForTheTexts() {
  auto* columns = new ProportionalColumns(AddrListView);
  const int designed = AddrListView->horizontalHeader()->length();
  // The extra width the columns need beyond their designed total is added to the dialog's own
  // width hint.
  const int wanted = sizeHint().width() + columns->WidthShowingEveryText() - designed;
  // Capped at nine tenths of the screen's usable width.
  const int room = screen()->availableGeometry().width() * 9 / 10;
  // Never narrower than the hint. Example: a hint of 500, a designed total of 435 and texts
  // needing 600 give 665; on a screen 600 wide the cap is 540, so the dialog opens 540 wide.
  resize(std::max(sizeHint().width(), std::min(wanted, room)), sizeHint().height());
}

void TAddrBookForm::CreateList() {
  AddrListView = new QTableWidget(0, kColumnCount, this);
  AddrListView->setObjectName("AddrListView");
  AddrListView->setHorizontalHeaderLabels({"Name", "Type", "Address", "Description"});
  for (int column = 0; column < kColumnCount; ++column) AddrListView->setColumnWidth(column, kColumnWidths[column]);
  AddrListView->horizontalHeader()->setSectionsClickable(false);
  AddrListView->verticalHeader()->hide();
  AddrListView->setShowGrid(true);
  AddrListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  AddrListView->setSelectionMode(QAbstractItemView::SingleSelection);
  AddrListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AddrListView->setWordWrap(false);
  int scrollBar = AddrListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Wide enough for the four designed columns (435 pixels) plus both frame edges and a vertical
  // scroll bar, so the designed columns fit without sideways scrolling at the smallest size.
  AddrListView->setMinimumWidth(AddrListView->horizontalHeader()->length() + 2 * AddrListView->frameWidth() + scrollBar);
  connect(AddrListView, &QTableWidget::cellDoubleClicked, this, &TAddrBookForm::AddrListViewDblClick);
  connect(AddrListView, &QTableWidget::itemSelectionChanged, this, &TAddrBookForm::AddrListViewSelectItem);

  std::vector<ZV_NETWORK_ADDRESS> book;
  // Loads a copy of the book; listed entries are appended in book order to rows_ and to the table
  // together.
  CopyAddressBook(book);
  for (const ZV_NETWORK_ADDRESS& entry : book) {
    if (!IsListed(entry)) continue;
    rows_.push_back(entry);
    AddrListView->insertRow(AddrListView->rowCount());
    ShowRow(AddrListView->rowCount() - 1);
  }
}

QToolButton* TAddrBookForm::AddEditButton(const char* name, const QString& hint, QStyle::StandardPixmap picture,
                                          void (TAddrBookForm::*handler)()) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(style()->standardIcon(picture));
  button->setAutoRaise(true);
  connect(button, &QToolButton::clicked, this, handler);
  return button;
}

void TAddrBookForm::ShowRow(int row) {
  const ZV_NETWORK_ADDRESS& entry = rows_[row];
  // Every cell of the row is replaced, so this serves both new and modified rows.
  const QString texts[kColumnCount] = {FieldText(entry.Name), AddressTypeText(entry.AddressType), AddressText(entry),
                                       FieldText(entry.AddressDescription)};
  for (int column = 0; column < kColumnCount; ++column) {
    AddrListView->setItem(row, column, new QTableWidgetItem(texts[column]));
  }
}

int TAddrBookForm::SelectedRow() const {
  const QList<QTableWidgetItem*> selected = AddrListView->selectedItems();
  // Whole-row single selection puts every selected item in one row; -1 when nothing is selected.
  return selected.isEmpty() ? -1 : selected.first()->row();
}

bool TAddrBookForm::Refuses(const ZV_NETWORK_ADDRESS& entry, const char* action) const {
  const char* kind = nullptr;
  // System is checked before read-only, so an entry with both flags is reported as system, e.g.
  // "Home" is a system address so you can't delete it!
  if ((entry.Flags & ZV_ADDRESS_SYSTEM) != 0) {
    kind = "a system";
  } else if ((entry.Flags & ZV_ADDRESS_READ_ONLY) != 0) {
    kind = "a readonly";
  } else {
    return false;
  }
  QString text = QString("\"%1\" is %2 address so you can't %3 it!").arg(FieldText(entry.Name), kind, action);
  ShowMessage(MessageKind::Information, "ERROR", text.toStdString());
  return true;
}

// The book becomes the list, in list order; a file that cannot be written is reported.
void TAddrBookForm::Save() {
  if (ReplaceAddressBook(rows_) != PS_SUCCESS) {
    ShowWriteFailure("Fail to save address book!", AddressBookFilePath());
  }
}

void TAddrBookForm::NewAddrBtnClick() {
  TAddAddrForm editor(this);
  if (editor.exec() != QDialog::Accepted) return;
  // Appended to both rows_ and the table so their indices stay equal, then saved at once.
  rows_.push_back(editor.Entry());
  AddrListView->insertRow(AddrListView->rowCount());
  ShowRow(AddrListView->rowCount() - 1);
  Save();
}

void TAddrBookForm::ModifyAddrBtnClick() {
  int row = SelectedRow();
  // Protected entries are refused before the editor opens.
  if (row < 0 || Refuses(rows_[row], "modify")) return;
  TAddAddrForm editor(this);
  // The editor starts from the stored entry, so its flags come back unchanged.
  editor.SetEntry(rows_[row]);
  if (editor.exec() != QDialog::Accepted) return;
  rows_[row] = editor.Entry();
  ShowRow(row);
  Save();
}

void TAddrBookForm::DelAddrBtnClick() {
  int row = SelectedRow();
  if (row < 0 || Refuses(rows_[row], "delete")) return;
  // The same index is removed from both, keeping them aligned.
  rows_.erase(rows_.begin() + row);
  AddrListView->removeRow(row);
  Save();
}

void TAddrBookForm::AddrListViewDblClick() {
  // A double-click picks the row in picker mode and edits it otherwise.
  if (mode_ == Mode::Picker) {
    OKBtnClick();
  } else {
    ModifyAddrBtnClick();
  }
}

// OK is only visible in picker mode, but it follows the selection in both modes.
void TAddrBookForm::AddrListViewSelectItem() { OKBtn->setEnabled(SelectedRow() >= 0); }

void TAddrBookForm::OKBtnClick() {
  int row = SelectedRow();
  if (row < 0) return;
  // Stored before accept closes the dialog.
  picked_ = rows_[row];
  accept();
}

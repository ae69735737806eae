/*
 * Starts and stops the engine around each address dialog test and works the address book window
 * and its "Add Address" dialog through widget names, as a user would. The application reference is
 * taken at construction, before any widget is made. The engine is finalized in the destructor, so
 * a test may finalize and call StartEngine again itself.
 */
#include "tests/options/address_dialog_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "engine/addressbook/address_book.h"
#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/startup/engine_startup.h"
#include "tests/gui_support/qt_test_application.h"

namespace zv::test {

AddressDialogTest::AddressDialogTest() : application_(QtTestApplication()) {}

// This runs for every test, including those that never call StartEngine.
AddressDialogTest::~AddressDialogTest() { PsFinalize(); }

void AddressDialogTest::StartEngine() {
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
}

std::vector<ZV_NETWORK_ADDRESS> AddressDialogTest::ListedEntries() {
  std::vector<ZV_NETWORK_ADDRESS> listed;
  // The book is filtered to hardware and IP entries, the only types the window lists.
  for (const ZV_NETWORK_ADDRESS& entry : AddressBook()) {
    if (entry.AddressType == ZV_ADDRESS_MAC || entry.AddressType == ZV_ADDRESS_IP) listed.push_back(entry);
  }
  return listed;
}

int AddressDialogTest::RowNamed(QTableWidget* list, const QString& name) {
  for (int row = 0; row < list->rowCount(); ++row) {
    // Only the first match counts, so a duplicate name gives the upper row.
    if (list->item(row, 0)->text() == name) return row;
  }
  return -1;
}

QStringList AddressDialogTest::RowTexts(QTableWidget* list, int row) {
  QStringList texts;
  for (int column = 0; column < list->columnCount(); ++column) texts << list->item(row, column)->text();
  return texts;
}

void AddressDialogTest::SelectRow(QTableWidget* list, int row) { list->selectRow(row); }

void AddressDialogTest::DoubleClickRow(QTableWidget* list, int row) {
  QRect cell = list->visualItemRect(list->item(row, 0));
  // A single click comes first, so the row is current before the double click at the same point.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

void AddressDialogTest::FillAddressDialog(QWidget* dialog, const QString& name, int typeItem, const QString& typed,
                                          const QString& description) {
  Find<QLineEdit>(dialog, "NameEdit")->setText(name);
  Find<QComboBox>(dialog, "TypeComboBox")->setCurrentIndex(typeItem);
  auto* field = Find<QLineEdit>(dialog, typeItem == 0 ? "MacAddrEdit" : "IPAddrEdit");
  // The IP field is cleared before typing. The hardware field keeps its fixed text, and typing
  // overwrites it from position 0.
  if (typeItem == 1) field->clear();
  field->setCursorPosition(0);
  QTest::keyClicks(field, typed);
  Find<QPlainTextEdit>(dialog, "DescriptionMemo")->setPlainText(description);
  auto* ok = Find<QPushButton>(dialog, "OKBtn");
  // On failure, ASSERT returns from this helper only and leaves the dialog open.
  ASSERT_TRUE(ok->isEnabled());
  ok->click();
}

void AddressDialogTest::PickNextStation(const QString& name) {
  OnNextModalDialog("TAddrBookForm", [name](QWidget* dialog) {
    // An empty name cancels the picker instead of choosing a row.
    if (name.isEmpty()) {
      Find<QPushButton>(dialog, "CancelBtn")->click();
      return;
    }
    auto* list = Find<QTableWidget>(dialog, "AddrListView");
    int row = RowNamed(list, name);
    ASSERT_GE(row, 0) << name.toStdString();
    SelectRow(list, row);
    Find<QPushButton>(dialog, "OKBtn")->click();
  });
}

void AddressDialogTest::ChooseItem(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
  // emitted here by hand.
  emit box->activated(index);
}

ZV_NETWORK_ADDRESS AddressDialogTest::UserEntry(DWORD type, const char* name, BYTE last, DWORD flags) {
  const BYTE hardware[6] = {0x02, 0, 0, 0, 0, last};
  const BYTE ip[4] = {10, 0, 0, last};
  // The description is the name plus " note", the text the window tests expect in the Description
  // column.
  return MakeNetworkAddress(type, flags, type == ZV_ADDRESS_MAC ? hardware : ip, name, std::string(name) + " note");
}

}  // namespace zv::test

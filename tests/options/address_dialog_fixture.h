// The engine started with this test's own program data directory (so its own
// "AddrBox.dat") and the delivered decoders, messages recorded, and helpers to work the
// address book window and its dialogs as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "options/addr_book_form.h"
#include "tests/gui_support/gui_test_helpers.h"

class QComboBox;
class QTableWidget;

namespace zv::test {

class AddressDialogTest : public testing::Test {
 protected:
  AddressDialogTest();
  ~AddressDialogTest() override;

  // Starts the engine and loads the delivered decoders.
  void StartEngine();

  // The book's entries of type 1 or 2 (the window's rows), in book order.
  static std::vector<ZV_NETWORK_ADDRESS> ListedEntries();
  // The row whose "Name" cell shows `name`, or -1.
  static int RowNamed(QTableWidget* list, const QString& name);
  // The four texts of a row.
  static QStringList RowTexts(QTableWidget* list, int row);
  static void SelectRow(QTableWidget* list, int row);
  static void DoubleClickRow(QTableWidget* list, int row);
  // Fills the "Add Address" dialog (type item 0 "Ethernet", 1 "IP"; the address typed into
  // the field of that type) and presses OK.
  static void FillAddressDialog(QWidget* dialog, const QString& name, int typeItem, const QString& typed,
                                const QString& description = QString());
  // Answers the next address book picker: the row of that name chosen with OK, or Cancel
  // when the name is empty.
  static void PickNextStation(const QString& name);
  // Chooses an item of a combo box as the user does.
  static void ChooseItem(QComboBox* box, int index);

  // A user entry: hardware address 02:00:00:00:00:<last> or IP 10.0.0.<last>.
  static ZV_NETWORK_ADDRESS UserEntry(DWORD type, const char* name, BYTE last, DWORD flags = 0);

  QApplication& application_;
  MessageRecorder messages_;
};

}  // namespace zv::test

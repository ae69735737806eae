// The address book window: its rows, the refusals on system and read-only entries, every
// change saved to "AddrBox.dat" at once, and the two modes.
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>

#include "engine/addressbook/address_book.h"
#include "engine/core/engine_state.h"
#include "engine/startup/engine_startup.h"
#include "platform/program_files.h"
#include "tests/options/address_dialog_fixture.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

// Starting the engine in SetUp means each test begins from the book the engine loads, with its
// system entries ahead of any user entries.
class AddressBookWindowTest : public AddressDialogTest {
 protected:
  void SetUp() override { StartEngine(); }

  // The book file in the program's main directory; tests read its bytes to see what was saved.
  static std::string BookFile() { return zv::platform::JoinPath(MainPath(), kAddressBookFileName); }
  // The entries "AddrBox.dat" holds now.
  static std::vector<ZV_NETWORK_ADDRESS> FileEntries() {
    std::vector<ZV_NETWORK_ADDRESS> entries;
    // EXPECT is used because ASSERT cannot appear in a function returning a value. A failed decode
    // still returns whatever was decoded.
    EXPECT_TRUE(DecodeAddressBookFile(ReadBytes(BookFile()), entries));
    return entries;
  }
  // The book with these user entries after the system entries.
  static void AddUserEntries(const std::vector<ZV_NETWORK_ADDRESS>& users) {
    std::vector<ZV_NETWORK_ADDRESS> book;
    // The engine's book is copied, extended and replaced whole. ASSERT here leaves only this void
    // helper on failure; the test itself goes on.
    CopyAddressBook(book);
    book.insert(book.end(), users.begin(), users.end());
    ASSERT_EQ(ReplaceAddressBook(book), PS_SUCCESS);
  }
  static QStringList Names(const std::vector<ZV_NETWORK_ADDRESS>& entries) {
    QStringList names;
    for (const ZV_NETWORK_ADDRESS& entry : entries) names << entry.Name;
    return names;
  }
  static QStringList ListNames(QTableWidget* list) {
    QStringList names;
    // These are the column-0 texts of every row, top to bottom.
    for (int row = 0; row < list->rowCount(); ++row) names << list->item(row, 0)->text();
    return names;
  }
};

TEST_F(AddressBookWindowTest, RowsShowTheListedEntriesInBookOrder) {
  ZV_NETWORK_ADDRESS foreign = UserEntry(ZV_ADDRESS_MAC, "Not listed", 9);
  // Type 3 is neither hardware nor IP, so the window leaves this entry out while the book keeps
  // it.
  foreign.AddressType = 3;
  AddUserEntries({UserEntry(ZV_ADDRESS_MAC, "Printer", 0x1F), foreign, UserEntry(ZV_ADDRESS_IP, "Server", 4)});
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  auto* list = Find<QTableWidget>(&form, "AddrListView");
  EXPECT_EQ(form.windowTitle(), "Address Book Editor");
  // The rows follow the book's order of hardware and IP entries, system entries included.
  EXPECT_EQ(ListNames(list), Names(ListedEntries()));
  EXPECT_EQ(RowNamed(list, "Not listed"), -1);
  // A system entry shows its name in the address and description columns too.
  EXPECT_EQ(RowTexts(list, RowNamed(list, "Any MAC Address")),
            QStringList({"Any MAC Address", "Ethernet", "Any MAC Address", "Any MAC Address"}));
  EXPECT_EQ(RowTexts(list, RowNamed(list, "Printer")),
            QStringList({"Printer", "Ethernet", "02:00:00:00:00:1F", "Printer note"}));
  EXPECT_EQ(RowTexts(list, RowNamed(list, "Server")), QStringList({"Server", "IP", "10.0.0.4", "Server note"}));
  const char* headers[] = {"Name", "Type", "Address", "Description"};
  // The designed widths sum to 435, the base that the stretch test below divides by.
  const int widths[] = {100, 75, 110, 150};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(list->horizontalHeaderItem(column)->text(), headers[column]);
    EXPECT_EQ(list->columnWidth(column), widths[column]);
  }
}

// The dialog opens wide enough for every text, within the screen, and its columns keep
// the designed proportions and fill the list as the dialog is resized (a narrow dialog
// scrolls instead of squeezing them below the designed widths).
TEST_F(AddressBookWindowTest, ColumnsShowWholeTextsAndStretchWithTheDialog) {
  // A long name makes the opening width grow beyond the designed Name column.
  AddUserEntries({UserEntry(ZV_ADDRESS_IP, "Long station name", 7)});
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  auto* list = Find<QTableWidget>(&form, "AddrListView");
  form.show();
  ProcessEvents();
  const QFontMetrics metrics(list->font());
  for (int row = 0; row < list->rowCount(); ++row) {
    for (int column = 0; column < list->columnCount(); ++column) {
      const QString text = list->item(row, column)->text();
      // The width must be strictly greater than the text's advance, so no cell text is cut.
      EXPECT_GT(list->columnWidth(column), metrics.horizontalAdvance(text)) << text.toStdString();
    }
  }
  const int designed[] = {100, 75, 110, 150};
  struct Case { int width; };
  // The widths lie above, below and far below the designed total. At 200 the viewport is narrower
  // than 435, so the header stays at 435 and the list scrolls.
  for (Case c : {Case{1000}, Case{700}, Case{1200}, Case{200}}) {
    form.resize(c.width, form.height());
    ProcessEvents();
    const int total = list->horizontalHeader()->length();
    // The header spans the viewport but is never shorter than 435.
    EXPECT_EQ(total, std::max(list->viewport()->width(), 435)) << c.width;
    for (int column = 0; column < 4; ++column) {
      // Each column keeps its share of the header length. For example, at a header length of 870,
      // Name is 100*870/435 = 200, within 2 pixels for rounding.
      EXPECT_NEAR(list->columnWidth(column), designed[column] * total / 435.0, 2) << c.width << " column " << column;
    }
  }
}

TEST_F(AddressBookWindowTest, ANameTooLongForTheScreenOpensTheDialogNoWiderThanTheScreen) {
  // A name of sixty W characters, which the opening width would try to show whole.
  AddUserEntries({UserEntry(ZV_ADDRESS_IP, std::string(60, 'W').c_str(), 7)});
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  form.show();
  ProcessEvents();
  EXPECT_LE(form.frameGeometry().width(), form.screen()->availableGeometry().width());
}

TEST_F(AddressBookWindowTest, SystemAndReadOnlyEntriesAreNeitherChangedNorDeleted) {
  AddUserEntries({UserEntry(ZV_ADDRESS_IP, "Frozen", 5, ZV_ADDRESS_READ_ONLY)});
  struct Case {
    const char* name;
    const char* button;
    const char* message;
  };
  // Each case pairs one entry with one button: system entries and a read-only user entry each get
  // their own refusal text.
  const Case cases[] = {
      {"Any MAC Address", "DelAddrBtn", "\"Any MAC Address\" is a system address so you can't delete it!"},
      {"Any IP Address", "ModifyAddrBtn", "\"Any IP Address\" is a system address so you can't modify it!"},
      {"Frozen", "DelAddrBtn", "\"Frozen\" is a readonly address so you can't delete it!"},
      {"Frozen", "ModifyAddrBtn", "\"Frozen\" is a readonly address so you can't modify it!"},
  };
  // The file's bytes before any click, compared after all four refusals to show that nothing was
  // saved.
  const std::vector<BYTE> fileBefore = ReadBytes(BookFile());
  for (const Case& c : cases) {
    // A fresh window for each case keeps one refusal from affecting the next.
    TAddrBookForm form(TAddrBookForm::Mode::Normal);
    auto* list = Find<QTableWidget>(&form, "AddrListView");
    int rows = list->rowCount();
    SelectRow(list, RowNamed(list, c.name));
    Find<QToolButton>(&form, c.button)->click();  // a dialog opening here would block the test
    // The refusal is recorded by messages_ as an Information message, so the click returns without
    // blocking.
    ASSERT_FALSE(messages_.Messages().empty());
    const RecordedMessage& message = messages_.Messages().back();
    EXPECT_EQ(message.kind, MessageKind::Information);
    EXPECT_EQ(message.caption, "ERROR");
    EXPECT_EQ(message.text, c.message);
    EXPECT_EQ(list->rowCount(), rows);
    EXPECT_GE(RowNamed(list, c.name), 0);
  }
  // Exactly one message is recorded per case.
  EXPECT_EQ(messages_.Messages().size(), 4u);
  EXPECT_EQ(ReadBytes(BookFile()), fileBefore);
}

TEST_F(AddressBookWindowTest, ButtonsWithoutASelectionDoNothing) {
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  auto* list = Find<QTableWidget>(&form, "AddrListView");
  int rows = list->rowCount();
  // With no row selected, neither button opens a dialog or reports anything.
  Find<QToolButton>(&form, "ModifyAddrBtn")->click();
  Find<QToolButton>(&form, "DelAddrBtn")->click();
  EXPECT_EQ(list->rowCount(), rows);
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(AddressBookWindowTest, NewEntryIsAppendedSavedAndComesBackAfterTheOlderEntriesOnTheNextStart) {
  AddUserEntries({UserEntry(ZV_ADDRESS_MAC, "Older", 1)});
  {
    TAddrBookForm form(TAddrBookForm::Mode::Normal);
    auto* list = Find<QTableWidget>(&form, "AddrListView");
    // The handler is registered before the click because the dialog is modal; it fills in a
    // hardware entry and presses OK.
    OnNextModalDialog("TAddAddrForm", [](QWidget* dialog) {
      EXPECT_EQ(Find<QLineEdit>(dialog, "NameEdit")->text(), "");
      FillAddressDialog(dialog, "Newest", 0, "0A1B2C3D4E5F", "bench");
    });
    Find<QToolButton>(&form, "NewAddrBtn")->click();
    ASSERT_GT(list->rowCount(), 0);
    // The new entry is the last row.
    EXPECT_EQ(RowTexts(list, list->rowCount() - 1), QStringList({"Newest", "Ethernet", "0A:1B:2C:3D:4E:5F", "bench"}));
  }
  // The file was written at once and holds only user entries: the older one, then the new one.
  EXPECT_EQ(Names(FileEntries()), QStringList({"Older", "Newest"}));

  // Finalizing and starting again reloads the book from the file, with the system entries placed
  // back ahead of the saved ones.
  PsFinalize();
  StartEngine();
  std::vector<ZV_NETWORK_ADDRESS> book;
  CopyAddressBook(book);
  // At least the two system entries shown above plus the two saved ones.
  ASSERT_GE(book.size(), 4u);
  EXPECT_EQ(Names({book.end() - 2, book.end()}), QStringList({"Older", "Newest"}));
  for (auto entry = book.begin(); entry != book.end() - 2; ++entry) EXPECT_NE(entry->Flags & ZV_ADDRESS_SYSTEM, 0u);
  TAddrBookForm reopened(TAddrBookForm::Mode::Normal);
  auto* list = Find<QTableWidget>(&reopened, "AddrListView");
  // The reopened window lists the saved entries as its last two rows.
  EXPECT_EQ(ListNames(list).mid(list->rowCount() - 2), QStringList({"Older", "Newest"}));
}

TEST_F(AddressBookWindowTest, ModifyReplacesTheRowKeepingItsFlagsAndDeleteRemovesItAtOnce) {
  AddUserEntries({UserEntry(ZV_ADDRESS_MAC, "First", 1, 0x80), UserEntry(ZV_ADDRESS_IP, "Second", 2)});
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  auto* list = Find<QTableWidget>(&form, "AddrListView");
  // First has flags 0x80 and address ...:01, which the Modify dialog shows before the entry is
  // changed to IP.
  SelectRow(list, RowNamed(list, "First"));
  OnNextModalDialog("TAddAddrForm", [](QWidget* dialog) {
    EXPECT_EQ(Find<QLineEdit>(dialog, "MacAddrEdit")->text(), "02:00:00:00:00:01");
    FillAddressDialog(dialog, "Renamed", 1, "172.16.0.9", "moved");
  });
  Find<QToolButton>(&form, "ModifyAddrBtn")->click();
  int row = RowNamed(list, "Renamed");
  ASSERT_GE(row, 0);
  EXPECT_EQ(RowTexts(list, row), QStringList({"Renamed", "IP", "172.16.0.9", "moved"}));
  std::vector<ZV_NETWORK_ADDRESS> saved = FileEntries();
  ASSERT_EQ(Names(saved), QStringList({"Renamed", "Second"}));
  // Modify keeps the replaced entry's flags even though its type, name and address all change.
  EXPECT_EQ(saved[0].Flags, 0x80u);
  EXPECT_EQ(saved[0].AddressType, ZV_ADDRESS_IP);

  SelectRow(list, RowNamed(list, "Second"));
  // Delete asks nothing: the row and the file entry go at once, and no message is recorded.
  Find<QToolButton>(&form, "DelAddrBtn")->click();
  EXPECT_EQ(RowNamed(list, "Second"), -1);
  EXPECT_EQ(Names(FileEntries()), QStringList({"Renamed"}));
  EXPECT_EQ(Names(ListedEntries()), ListNames(list));
  EXPECT_TRUE(messages_.Messages().empty());
}

TEST_F(AddressBookWindowTest, ASaveThatCannotWriteTheFileIsReportedAndTheBookKeepsTheChange) {
  std::filesystem::remove(BookFile());
  // A directory at the file's path makes the write fail, and the expected message gives the path
  // followed by the reason.
  std::filesystem::create_directory(BookFile());  // the file cannot replace a directory
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  OnNextModalDialog("TAddAddrForm", [](QWidget* dialog) { FillAddressDialog(dialog, "Unsaved", 1, "10.2.3.4"); });
  Find<QToolButton>(&form, "NewAddrBtn")->click();
  EXPECT_TRUE(messages_.Contains("ERROR", "Fail to save address book!\n\n" + BookFile() + ": Is a directory"))
      << "the file and the reason are named";
  // The engine's book keeps the new entry even though the file was not written.
  EXPECT_EQ(Names(ListedEntries()).last(), "Unsaved");
}

TEST_F(AddressBookWindowTest, NormalModeOffersCloseAndADoubleClickOpensModify) {
  AddUserEntries({UserEntry(ZV_ADDRESS_IP, "Server", 4)});
  TAddrBookForm form(TAddrBookForm::Mode::Normal);
  form.show();
  // Normal mode shows only Close; OK and Cancel appear only in Picker mode.
  EXPECT_TRUE(Find<QPushButton>(&form, "CloseBtn")->isVisible());
  EXPECT_FALSE(Find<QPushButton>(&form, "OKBtn")->isVisible());
  EXPECT_FALSE(Find<QPushButton>(&form, "CancelBtn")->isVisible());
  auto* list = Find<QTableWidget>(&form, "AddrListView");
  QString shown;
  // A double click opens the Modify dialog for that row, and Cancel closes it while the window
  // stays open.
  OnNextModalDialog("TAddAddrForm", [&shown](QWidget* dialog) {
    shown = Find<QLineEdit>(dialog, "NameEdit")->text();
    Find<QPushButton>(dialog, "CancelBtn")->click();
  });
  DoubleClickRow(list, RowNamed(list, "Server"));
  EXPECT_EQ(shown, "Server");
  EXPECT_TRUE(form.isVisible());
  Find<QPushButton>(&form, "CloseBtn")->click();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(AddressBookWindowTest, PickerHandsBackTheRowChosenByOkOrADoubleClick) {
  AddUserEntries({UserEntry(ZV_ADDRESS_MAC, "Printer", 0x1F), UserEntry(ZV_ADDRESS_IP, "Server", 4)});
  // One pass chooses by selecting and pressing OK, the other by double-clicking the row. Both must
  // accept the dialog and hide it.
  for (bool doubleClick : {false, true}) {
    TAddrBookForm form(TAddrBookForm::Mode::Picker);
    form.show();
    auto* ok = Find<QPushButton>(&form, "OKBtn");
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(Find<QPushButton>(&form, "CancelBtn")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(&form, "CloseBtn")->isVisible());
    // OK stays off until a row is selected.
    EXPECT_FALSE(ok->isEnabled());
    auto* list = Find<QTableWidget>(&form, "AddrListView");
    int row = RowNamed(list, "Server");
    if (doubleClick) {
      DoubleClickRow(list, row);
    } else {
      SelectRow(list, row);
      EXPECT_TRUE(ok->isEnabled());
      ok->click();
    }
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_STREQ(form.PickedEntry().Name, "Server");
    EXPECT_EQ(form.PickedEntry().AddressType, ZV_ADDRESS_IP);
    // Address[3] is the last IP octet, which is 4 from UserEntry's 10.0.0.4.
    EXPECT_EQ(form.PickedEntry().Address[3], 4);
  }
}

}  // namespace
}  // namespace zv::test

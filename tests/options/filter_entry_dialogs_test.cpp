// The address filter entry dialogs: stations picked from the address book (and refused
// when of the other type), the type box from the decoder's table, "Other...", when OK is
// offered, the entry handed back, and the dialog filled to modify an entry.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <memory>

#include "engine/addressbook/address_book.h"
#include "engine/core/engine_state.h"
#include "engine/dissection/type_tables.h"
#include "engine/startup/engine_startup.h"
#include "options/filter_entry_dialogs.h"
#include "options/ip_addr_add_form.h"
#include "options/mac_addr_add_form.h"
#include "tests/engine/profiles/test_protocols.h"
#include "tests/options/address_dialog_fixture.h"

namespace zv::test {
namespace {

class FilterEntryDialogTest : public AddressDialogTest {
 protected:
  // Searches the live address book by exact name and returns a copy of the first match. A missing
  // name records a non-fatal failure and returns a value-initialised entry, so the test goes on
  // with an empty station.
  static ZV_NETWORK_ADDRESS BookEntry(const char* name) {
    for (const ZV_NETWORK_ADDRESS& entry : AddressBook()) {
      if (std::string(entry.Name) == name) return entry;
    }
    ADD_FAILURE() << "no book entry " << name;
    return {};
  }
  // Each PickNextStation call queues the answer for the address book dialog that the following
  // click opens, so each pick has to come before its click.
  static void PickBothStations(QWidget* form, const QString& first, const QString& second) {
    PickNextStation(first);
    Find<QToolButton>(form, "Station1Btn")->click();
    PickNextStation(second);
    Find<QToolButton>(form, "Station2Btn")->click();
  }
  // Answers the next number dialog: the text typed into its spin box and OK, or Cancel.
  static void AnswerTypeDialog(const QString& typed, QString* title = nullptr, int* maximum = nullptr) {
    // Both the MAC and the IP dialog open a number dialog with this object name, so the same
    // helper serves both. The title and maximum pointers are written while the dialog runs, inside
    // the caller's next ChooseItem call.
    OnNextModalDialog("TEthernetTypeForm", [typed, title, maximum](QWidget* dialog) {
      auto* spin = Find<QSpinBox>(dialog, "TypeSpinEdit");
      // Joins the window title and the label text with a bar, so one string can check both.
      if (title != nullptr) *title = dialog->windowTitle() + "|" + Find<QLabel>(dialog, "TypeLabel")->text();
      if (maximum != nullptr) *maximum = spin->maximum();
      // An empty text stands for the user pressing Cancel instead of typing a number.
      if (typed.isEmpty()) {
        Find<QPushButton>(dialog, "CancelBtn")->click();
        return;
      }
      auto* field = spin->findChild<QLineEdit*>();
      // Selecting the spin box's current text first makes the typed keys replace it rather than
      // add to it.
      field->selectAll();
      QTest::keyClicks(field, typed);
      Find<QPushButton>(dialog, "OKBtn")->click();
    });
  }
};

// In both boxes the decoder's table sits between "Any(0)" at index 0 and "Other..." at the end.
// That is why each count is the table size plus 2 and the first table entry is at index 1.
TEST_F(FilterEntryDialogTest, TypeBoxesListAnyTheDecoderTablesAndOther) {
  StartEngine();
  std::vector<TypeTableEntry> ethertypes, protocols;
  ASSERT_TRUE(GetEthertypeTable(ethertypes));
  ASSERT_TRUE(GetIpProtocolTable(protocols));
  TMacAddrAddForm mac;
  auto* macTypes = Find<QComboBox>(&mac, "TypeComboBox");
  ASSERT_EQ(macTypes->count(), static_cast<int>(ethertypes.size()) + 2);
  EXPECT_EQ(macTypes->currentText(), "Any(0)");
  EXPECT_EQ(macTypes->itemText(1), "LOOKBACK(0x0060)");
  EXPECT_NE(macTypes->findText("Internet Protocol(0x0800)"), -1);
  EXPECT_EQ(macTypes->itemText(macTypes->count() - 1), "Other...");

  TIPAddrAddForm ip;
  auto* ipTypes = Find<QComboBox>(&ip, "TypeComboBox");
  ASSERT_EQ(ipTypes->count(), static_cast<int>(protocols.size()) + 2);
  EXPECT_EQ(ipTypes->itemText(1), "HOPOPT(0)");
  // Index 1 holds protocol 0, so "TCP(6)" at index 7 shows that the table's numbers up to 6 fill
  // the rows in order.
  EXPECT_EQ(ipTypes->itemText(7), "TCP(6)");
  EXPECT_EQ(ipTypes->itemText(ipTypes->count() - 1), "Other...");
  // findText gives the first match, so the first item containing "255" is the last table row just
  // above "Other...".
  EXPECT_EQ(ipTypes->findText("255", Qt::MatchContains), ipTypes->count() - 2);  // ranges are left out

  EXPECT_EQ(mac.windowTitle(), "Add Mac Address");
  EXPECT_EQ(ip.windowTitle(), "Add IP Address");
  EXPECT_EQ(Find<QComboBox>(&mac, "DirComboBox")->currentText(), "<->");
  EXPECT_TRUE(Find<QRadioButton>(&mac, "IncludeRadioBtn")->isChecked());
  // A new dialog has no stations yet, so OK starts disabled even though a type and a direction are
  // already chosen.
  EXPECT_FALSE(Find<QPushButton>(&mac, "OKBtn")->isEnabled());
}

TEST_F(FilterEntryDialogTest, ADecoderWithoutATypeTableLeavesTheTypeBoxEmptyAndOkOff) {
  // The engine is set up with only the test protocols, so no decoder supplies an ethertype table
  // to this form.
  ASSERT_EQ(PsInitialize(), PS_SUCCESS);
  ASSERT_EQ(RegisterTestProtocols(DeliveredProtocolTraits()), "");
  TMacAddrAddForm form;
  form.show();
  EXPECT_EQ(Find<QComboBox>(&form, "TypeComboBox")->count(), 0);
  PickBothStations(&form, "Any MAC Address", "Any MAC Address");
  EXPECT_EQ(Find<QLineEdit>(&form, "Station2Edit")->text(), "Any MAC Address(Any MAC Address)");
  // Both stations are set, but the type box has no item to choose, so OK stays off. OK therefore
  // needs a type as well as the stations.
  EXPECT_FALSE(Find<QPushButton>(&form, "OKBtn")->isEnabled());
  ZV_ETHERNET_FILTER entry{};
  entry.Station1 = entry.Station2 = BookEntry("Any MAC Address");
  // Loading an entry through SetFilter does not put a type item into the empty box either.
  form.SetFilter(entry);
  EXPECT_EQ(Find<QComboBox>(&form, "TypeComboBox")->count(), 0);
  EXPECT_FALSE(Find<QPushButton>(&form, "OKBtn")->isEnabled());
}

TEST_F(FilterEntryDialogTest, AStationOfTheOtherTypeIsRefusedAndTheBookOpensAgain) {
  StartEngine();
  struct Case {
    bool ipDialog;
    const char* wrong;
    const char* right;
    const char* message;
  };
  const Case cases[] = {
      {false, "Any IP Address", "Any MAC Address", "Address Selected is not MAC address!"},
      {true, "Any MAC Address", "Any IP Address", "Address Selected is not IP address!"},
  };
  // Each case first picks a station of the right type, then tries one of the other type in the
  // same field.
  for (const Case& c : cases) {
    std::unique_ptr<QDialog> form(c.ipDialog ? static_cast<QDialog*>(new TIPAddrAddForm)
                                             : static_cast<QDialog*>(new TMacAddrAddForm));
    form->show();
    auto* station = Find<QLineEdit>(form.get(), "Station1Edit");
    PickNextStation(c.right);
    Find<QToolButton>(form.get(), "Station1Btn")->click();
    // The accepted station's text, as "name(address)", is kept so the test can check that a
    // refused pick leaves it unchanged.
    const QString kept = station->text();
    EXPECT_EQ(kept, QString("%1(%1)").arg(c.right));

    size_t before = messages_.Messages().size();
    // This handler runs inside the first book dialog. It queues a cancel for the book that reopens
    // after the refusal, then chooses the wrong row and presses OK.
    OnNextModalDialog("TAddrBookForm", [&c](QWidget* dialog) {
      PickNextStation(QString());  // the book that opens again is cancelled
      auto* list = Find<QTableWidget>(dialog, "AddrListView");
      SelectRow(list, RowNamed(list, c.wrong));
      Find<QPushButton>(dialog, "OKBtn")->click();
    });
    Find<QToolButton>(form.get(), "Station1Btn")->click();
    // The refusal must record exactly one message. It has the caption "ERROR" but the Information
    // kind.
    ASSERT_EQ(messages_.Messages().size(), before + 1);
    const RecordedMessage& message = messages_.Messages().back();
    EXPECT_EQ(message.caption, "ERROR");
    EXPECT_EQ(message.text, c.message);
    EXPECT_EQ(message.kind, MessageKind::Information);
    EXPECT_EQ(station->text(), kept);
  }
}

TEST_F(FilterEntryDialogTest, OkNeedsBothStationsAndATypeAndHandsBackTheEntry) {
  StartEngine();
  std::vector<ZV_NETWORK_ADDRESS> book;
  CopyAddressBook(book);
  // Adds a user MAC entry to the live book so the pick below has a station with a real address
  // rather than the "Any" entry.
  book.push_back(UserEntry(ZV_ADDRESS_MAC, "Printer", 0x1F));
  ASSERT_EQ(ReplaceAddressBook(book), PS_SUCCESS);
  TMacAddrAddForm form;
  form.show();
  auto* ok = Find<QPushButton>(&form, "OKBtn");
  PickNextStation("Printer");
  Find<QToolButton>(&form, "Station1Btn")->click();
  EXPECT_EQ(Find<QLineEdit>(&form, "Station1Edit")->text(), "Printer(02:00:00:00:00:1F)");
  EXPECT_FALSE(ok->isEnabled());
  PickNextStation("Any MAC Address");
  Find<QToolButton>(&form, "Station2Btn")->click();
  // OK becomes enabled as soon as the second station is set, because the type box already holds
  // its default "Any(0)".
  EXPECT_TRUE(ok->isEnabled());

  auto* types = Find<QComboBox>(&form, "TypeComboBox");
  ChooseItem(types, types->findText("Internet Protocol(0x0800)"));
  Find<QComboBox>(&form, "DirComboBox")->setCurrentIndex(2);
  Find<QRadioButton>(&form, "ExcludeRadioBtn")->setChecked(true);
  ok->click();
  ASSERT_EQ(form.result(), QDialog::Accepted);
  const ZV_ETHERNET_FILTER& entry = form.Filter();
  // Mode 1 comes from the Exclude button and Direction 2 from the direction box's index 2. The
  // unary plus turns each field into a plain int before the compare.
  EXPECT_EQ(+entry.Mode, 1);
  EXPECT_EQ(+entry.Direction, 2);
  EXPECT_EQ(+entry.FilterType, 0x0800);
  const ZV_NETWORK_ADDRESS printer = BookEntry("Printer");
  // The whole station record, compared byte for byte with the book entry, is handed back, not only
  // its name.
  EXPECT_EQ(std::memcmp(&entry.Station1, &printer, sizeof printer), 0);
  EXPECT_STREQ(entry.Station2.Name, "Any MAC Address");
}

TEST_F(FilterEntryDialogTest, OtherTypeNumberIsShownInHexAndCancellingItLeavesOkOff) {
  StartEngine();
  TMacAddrAddForm form;
  form.show();
  PickBothStations(&form, "Any MAC Address", "Any MAC Address");
  auto* ok = Find<QPushButton>(&form, "OKBtn");
  auto* types = Find<QComboBox>(&form, "TypeComboBox");
  ASSERT_TRUE(ok->isEnabled());
  // Taken once here, because a cancelled "Other..." adds no item and the index is still the last
  // one for the next try.
  int other = types->count() - 1;

  AnswerTypeDialog(QString());
  ChooseItem(types, other);
  // A cancelled number leaves no item chosen, which turns OK off again even though both stations
  // are still set.
  EXPECT_EQ(types->currentIndex(), -1);
  EXPECT_FALSE(ok->isEnabled());

  QString title;
  AnswerTypeDialog("0x88cc", &title);
  ChooseItem(types, other);
  EXPECT_EQ(title, "Ethernet Type|Ethernet Type:");
  // The hex text 0x88cc becomes the item "0x88CC": upper case with four hex digits.
  EXPECT_EQ(types->currentText(), "0x88CC");
  EXPECT_TRUE(ok->isEnabled());
  // A decimal number is accepted too: 2054 is 0x806, shown as "0x0806".
  AnswerTypeDialog("2054");
  ChooseItem(types, types->count() - 1);
  EXPECT_EQ(types->currentText(), "0x0806");
  // Typing a second number replaces the item made for the first, so 0x88CC is gone from the list.
  EXPECT_EQ(types->findText("0x88CC"), -1);  // one item holds the number typed
  ok->click();
  EXPECT_EQ(+form.Filter().FilterType, 0x0806);
}

TEST_F(FilterEntryDialogTest, TheIpDialogAsksForAProtocolNumber) {
  StartEngine();
  TIPAddrAddForm form;
  form.show();
  QString title;
  int maximum = 0;
  AnswerTypeDialog("0x2f", &title, &maximum);
  auto* types = Find<QComboBox>(&form, "TypeComboBox");
  ChooseItem(types, types->count() - 1);
  // The IP dialog reuses the number dialog with its own title and label, and its label has no
  // colon.
  EXPECT_EQ(title, "Protocol Type|Protocol Type");
  EXPECT_EQ(maximum, 255);
  // 0x2f is 47 and is shown as "0x002F", with the same four-digit padding as an ethertype.
  EXPECT_EQ(types->currentText(), "0x002F");
}

TEST_F(FilterEntryDialogTest, ModifyFillsTheDialogAndOkHandsBackTheChangedEntry) {
  StartEngine();
  struct Case {
    bool ip;
    WORD type;
    const char* typeText;
  };
  // The known numbers show their table text. 0x1234 has no table row, so it is shown as hex. 300
  // is above the IP table and is shown as plain decimal.
  const Case cases[] = {
      {false, 0, "Any(0)"},
      {false, 0x0800, "Internet Protocol(0x0800)"},
      {false, 0x1234, "0x1234"},
      {true, 6, "TCP(6)"},
      {true, 300, "300"},
  };
  for (const Case& c : cases) {
    const char* any = c.ip ? "Any IP Address" : "Any MAC Address";
    ZV_ETHERNET_FILTER entry{};
    // Any non-zero Mode, such as 7, is shown with Exclude checked. After Include and OK it comes
    // back as 0.
    entry.Mode = 7;
    entry.Direction = 1;
    entry.FilterType = c.type;
    entry.Station1 = entry.Station2 = BookEntry(any);
    QString typeShown;
    // The edit functions run the dialog modally, so the handler has to be queued before the call.
    // It records the type text and switches the entry to Include.
    OnNextModalDialog(c.ip ? "TIPAddrAddForm" : "TMacAddrAddForm", [&](QWidget* dialog) {
      EXPECT_EQ(Find<QLineEdit>(dialog, "Station1Edit")->text(), QString("%1(%1)").arg(any));
      EXPECT_EQ(Find<QComboBox>(dialog, "DirComboBox")->currentText(), "-->");
      EXPECT_TRUE(Find<QRadioButton>(dialog, "ExcludeRadioBtn")->isChecked());
      typeShown = Find<QComboBox>(dialog, "TypeComboBox")->currentText();
      Find<QRadioButton>(dialog, "IncludeRadioBtn")->setChecked(true);
      Find<QPushButton>(dialog, "OKBtn")->click();
    });
    // The nullptr argument gives the dialog no parent. true asks for an existing entry to be
    // shown, and the call returns whether OK closed it.
    bool accepted = c.ip ? EditIpFilterEntry(nullptr, &entry, true) : EditEthernetFilterEntry(nullptr, &entry, true);
    ASSERT_TRUE(accepted) << c.typeText;
    EXPECT_EQ(typeShown, c.typeText);
    EXPECT_EQ(+entry.Mode, 0);
    EXPECT_EQ(+entry.Direction, 1);
    // The type shown in the box is handed back unchanged, even where it is an unlisted hex value
    // or 300.
    EXPECT_EQ(+entry.FilterType, c.type);
  }
}

TEST_F(FilterEntryDialogTest, CancelLeavesTheCallersEntryAlone) {
  StartEngine();
  ZV_ETHERNET_FILTER entry{};
  entry.FilterType = 0x0806;
  OnNextModalDialog("TMacAddrAddForm", [](QWidget* dialog) { Find<QPushButton>(dialog, "CancelBtn")->click(); });
  // Cancel returns false, and the entry passed in keeps its type 0x0806.
  EXPECT_FALSE(EditEthernetFilterEntry(nullptr, &entry, false));
  EXPECT_EQ(+entry.FilterType, 0x0806);
}

}  // namespace
}  // namespace zv::test

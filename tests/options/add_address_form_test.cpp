// The "Add Address" dialog: the hardware address field's typing rules, when OK is
// offered, and the entry it reads back or is filled from.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>

#include "engine/addressbook/address_book.h"
#include "options/add_addr_form.h"
#include "tests/options/address_dialog_fixture.h"

namespace zv::test {
namespace {

using AddAddressFormTest = AddressDialogTest;

TEST_F(AddAddressFormTest, HardwareAddressFieldTakesOnlyHexDigitsOverTheCaretSkippingColons) {
  struct Case {
    int caret;
    const char* typed;
    const char* text;
    int caretAfter;
  };
  // Each case types at the caret into a field showing 00:00:00:00:00:00. Each digit overwrites one
  // position and the caret moves on, hopping a colon. From 0, "0A1B2C3D4E5F" fills all twelve
  // digits and ends at 17. From 16, "1" fills the last digit and moves to 17, where "2" finds no
  // position.
  const Case cases[] = {
      {0, "0A1B2C3D4E5F", "0A:1B:2C:3D:4E:5F", 17},
      {0, "ab", "AB:00:00:00:00:00", 2},          // letters go in upper case
      {0, "G", "00:00:00:00:00:00", 0},           // not a digit: nothing happens
      {0, "x-: ", "00:00:00:00:00:00", 0},
      {2, "F", "00:F0:00:00:00:00", 4},           // a caret on a colon moves past it first
      {16, "12", "00:00:00:00:00:01", 17},        // past the last position nothing is typed
      {17, "9", "00:00:00:00:00:00", 17},
  };
  for (const Case& c : cases) {
    // A new form for each case, so each one starts from the all-zero text with no earlier typing.
    TAddAddrForm form;
    auto* field = Find<QLineEdit>(&form, "MacAddrEdit");
    field->setCursorPosition(c.caret);
    QTest::keyClicks(field, c.typed);
    EXPECT_EQ(field->text(), c.text) << c.typed;
    EXPECT_EQ(field->cursorPosition(), c.caretAfter) << c.typed;
  }
}

TEST_F(AddAddressFormTest, EditingKeysAndPastingLeaveTheHardwareAddressAlone) {
  TAddAddrForm form;
  auto* field = Find<QLineEdit>(&form, "MacAddrEdit");
  // After "12" the caret sits at 3. Backspace, Delete, Space, paste and cut then all leave the
  // text unchanged.
  QTest::keyClicks(field, "12");
  const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Space};
  for (Qt::Key key : keys) QTest::keyClick(field, key);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "12:00:00:00:00:00");
  // Home followed by F overwrites the first digit, showing that the caret still types after the
  // ignored keys.
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClicks(field, "F");
  EXPECT_EQ(field->text(), "F2:00:00:00:00:00");
}

TEST_F(AddAddressFormTest, OkNeedsATypeAndANameAndTheTypeShowsItsAddressField) {
  TAddAddrForm form;
  form.show();
  auto* ok = Find<QPushButton>(&form, "OKBtn");
  auto* type = Find<QComboBox>(&form, "TypeComboBox");
  auto* name = Find<QLineEdit>(&form, "NameEdit");
  EXPECT_EQ(form.windowTitle(), "Add Address");
  // No type is chosen at first, so OK stays off even once a name is typed.
  EXPECT_EQ(type->currentIndex(), -1);
  EXPECT_FALSE(ok->isEnabled());
  name->setText("Router");
  EXPECT_FALSE(ok->isEnabled());
  type->setCurrentIndex(1);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_TRUE(Find<QLineEdit>(&form, "IPAddrEdit")->isVisible());
  EXPECT_FALSE(Find<QLineEdit>(&form, "MacAddrEdit")->isVisible());
  // Item 1 is IP, and its field starts at 0.0.0.0.
  EXPECT_EQ(Find<QLineEdit>(&form, "IPAddrEdit")->text(), "0.0.0.0");
  type->setCurrentIndex(0);
  EXPECT_TRUE(Find<QLineEdit>(&form, "MacAddrEdit")->isVisible());
  name->clear();
  EXPECT_FALSE(ok->isEnabled());
  // The name field holds 63 characters, the same length LongTextsAreCutToTheirFields finds in the
  // saved Name.
  EXPECT_EQ(name->maxLength(), 63);
}

TEST_F(AddAddressFormTest, OkReadsTheEntryOfTheChosenType) {
  struct Case {
    int typeItem;
    const char* typed;
    DWORD type;
    std::vector<BYTE> address;
  };
  const Case cases[] = {
      {0, "0A1B2C3D4E5f", ZV_ADDRESS_MAC, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
      {1, "192.168.1.20", ZV_ADDRESS_IP, {192, 168, 1, 20}},
      {1, "0.0.0.0", ZV_ADDRESS_IP, {0, 0, 0, 0}},   // the zero address with a name is accepted
      {1, "10.1", ZV_ADDRESS_IP, {10, 1, 0, 0}},      // fields not typed count as 0
      {1, "300.1.1.1", ZV_ADDRESS_IP, {30, 1, 1, 1}}, // the field refuses a third digit making 300
  };
  for (const Case& c : cases) {
    TAddAddrForm form;
    FillAddressDialog(&form, "Station", c.typeItem, c.typed, "first\nsecond");
    ASSERT_EQ(form.result(), QDialog::Accepted) << c.typed;
    const ZV_NETWORK_ADDRESS& entry = form.Entry();
    // Unary plus compares a value rather than binding a reference to the entry's field.
    EXPECT_EQ(+entry.AddressType, c.type);
    EXPECT_EQ(+entry.Flags, 0u);
    // Only as many bytes as the expected address has are compared.
    EXPECT_EQ(std::vector<BYTE>(entry.Address, entry.Address + c.address.size()), c.address) << c.typed;
    EXPECT_STREQ(entry.Name, "Station");
    EXPECT_STREQ(entry.AddressDescription, "first\nsecond");
  }
}

TEST_F(AddAddressFormTest, ModifyShowsTheEntryAndKeepsItsFlags) {
  // The hardware entry carries flags 0x80, which the saved entry must still hold after it is
  // switched to IP.
  ZV_NETWORK_ADDRESS original = UserEntry(ZV_ADDRESS_MAC, "Gateway", 0xAB, 0x80);
  TAddAddrForm form;
  form.SetEntry(original);
  EXPECT_EQ(Find<QLineEdit>(&form, "NameEdit")->text(), "Gateway");
  EXPECT_EQ(Find<QComboBox>(&form, "TypeComboBox")->currentText(), "Ethernet");
  EXPECT_EQ(Find<QLineEdit>(&form, "MacAddrEdit")->text(), "02:00:00:00:00:AB");
  EXPECT_EQ(Find<QPlainTextEdit>(&form, "DescriptionMemo")->toPlainText(), "Gateway note");
  Find<QComboBox>(&form, "TypeComboBox")->setCurrentIndex(1);
  Find<QLineEdit>(&form, "IPAddrEdit")->setText("10.9.8.7");
  Find<QPushButton>(&form, "OKBtn")->click();
  const ZV_NETWORK_ADDRESS& entry = form.Entry();
  EXPECT_EQ(+entry.AddressType, ZV_ADDRESS_IP);
  EXPECT_EQ(+entry.Flags, 0x80u);
  // The comparison covers 14 bytes, the IP followed by zeros, so the old hardware bytes must have
  // been cleared.
  const BYTE expected[14] = {10, 9, 8, 7};
  EXPECT_EQ(std::memcmp(entry.Address, expected, sizeof expected), 0);  // no hardware bytes left behind

  ZV_NETWORK_ADDRESS foreign = original;
  // A type that is neither hardware nor IP leaves the combo with no item chosen.
  foreign.AddressType = 7;
  TAddAddrForm other;
  other.SetEntry(foreign);
  EXPECT_EQ(Find<QComboBox>(&other, "TypeComboBox")->currentIndex(), -1);
}

TEST_F(AddAddressFormTest, LongTextsAreCutToTheirFields) {
  TAddAddrForm form;
  auto* description = Find<QPlainTextEdit>(&form, "DescriptionMemo");
  // The memo keeps 100 of the 150 characters.
  description->setPlainText(QString(150, 'd'));
  EXPECT_EQ(description->toPlainText().size(), 100);
  // 100 two-byte characters make 200 bytes. The saved description holds 104 bytes, which is 52
  // whole characters, so no character is split. The 63 single-byte name characters all fit.
  FillAddressDialog(&form, QString(63, 'n'), 0, "1", QString(100, QChar(0x00E9)));  // two bytes each
  const ZV_NETWORK_ADDRESS& entry = form.Entry();
  EXPECT_EQ(std::strlen(entry.Name), 63u);
  EXPECT_EQ(std::strlen(entry.AddressDescription), 104u);  // cut at a character boundary
}

}  // namespace
}  // namespace zv::test

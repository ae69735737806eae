// The adapter selection dialog on its own: its rows, the dial-up caption, and the choice
// it hands back; and the memory limit dialog's bounds.
#include <QAbstractButton>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>
#include <cstring>

#include <QMessageBox>

#include "app/max_memory_form.h"
#include "app/message_box_hook.h"
#include "app/select_adapter_form.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/gui_support/qt_test_application.h"

namespace zv::test {
namespace {

// This builds a zero-filled adapter record. Copying at most size - 1 bytes leaves the final zero
// in place, so a long name is cut off and still terminated.
ZV_ADAPTER_INFO Adapter(const char* description, const char* device) {
  ZV_ADAPTER_INFO adapter{};
  std::strncpy(adapter.AdapterDescription, description, sizeof adapter.AdapterDescription - 1);
  std::strncpy(adapter.AdapterDeviceName, device, sizeof adapter.AdapterDeviceName - 1);
  std::strncpy(adapter.AdapterDriverName, "driver", sizeof adapter.AdapterDriverName - 1);
  return adapter;
}

class SelectAdapterFormTest : public testing::Test {
 protected:
  SelectAdapterFormTest() : application_(QtTestApplication()) {}
  QTreeWidget* List(TZVSelectAdapterForm& form) { return Find<QTreeWidget>(&form, "ZVAdapterListView"); }

  QApplication& application_;
  // Rows 1 and 2 have device names that differ only in case, and both expect the dial-up caption.
  // Row 3 has an empty description, which checks an empty caption.
  const std::vector<ZV_ADAPTER_INFO> adapters_ = {
      Adapter("Intel PRO/1000", "\\Device\\{1111}"),
      Adapter("WAN Miniport (IP)", "\\Device\\NdisWanIp"),
      Adapter("Other Dial-up", "\\DEVICE\\ndiswanip"),
      Adapter("", "eth9"),
  };
};

TEST_F(SelectAdapterFormTest, RowsShowDescriptionAndDeviceWithTheDialUpCaption) {
  TZVSelectAdapterForm form(adapters_);
  QTreeWidget* list = List(form);
  ASSERT_EQ(list->topLevelItemCount(), 4);
  // The dial-up caption is placed before the description; other rows show the description alone.
  const char* captions[] = {"Intel PRO/1000", "(Modem,ISDN,Dial-up Connections)WAN Miniport (IP)",
                            "(Modem,ISDN,Dial-up Connections)Other Dial-up", ""};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(list->topLevelItem(row)->text(0), captions[row]);
    EXPECT_EQ(list->topLevelItem(row)->text(1), adapters_[row].AdapterDeviceName);
    EXPECT_EQ(list->topLevelItem(row)->checkState(0), Qt::Unchecked);
  }
  // Dial-up rows get a different icon from plain adapters, and the icons are compared by cache
  // key.
  EXPECT_NE(list->topLevelItem(0)->icon(0).cacheKey(), list->topLevelItem(1)->icon(0).cacheKey());
  EXPECT_EQ(list->headerItem()->text(0), "Adapter Name");
  EXPECT_EQ(list->columnWidth(1), 150);
}

TEST_F(SelectAdapterFormTest, TheInterfaceNameIsShownWholeBesideTheDescriptionWithoutTheDialUpWarning) {
  const std::vector<ZV_ADAPTER_INFO> adapters = {Adapter("Emulated Ethernet Adapter 0", "emu0"),
                                                 Adapter("USB", "enx0123456789abcdef0123")};
  TZVSelectAdapterForm form(adapters);
  form.show();
  QTreeWidget* list = List(form);
  const QFontMetrics metrics(list->font());
  // The device column must be wider than the longest interface name, so that name is shown whole.
  EXPECT_GT(list->columnWidth(1), metrics.horizontalAdvance("enx0123456789abcdef0123"));
  for (QLabel* label : form.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("RAS Async Adapter"));

  struct Case { int width; };
  // Widening from 420 to 900 and then narrowing back to 420 checks that the columns follow the
  // list both ways.
  for (Case c : {Case{420}, Case{900}, Case{420}}) {
    form.resize(c.width, 300);
    ProcessEvents();
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width()) << "the columns fill the list";
  }
}

TEST_F(SelectAdapterFormTest, OkHandsBackTheTickedAdaptersInListOrder) {
  struct Case { std::vector<int> ticked; };
  // Rows ticked out of order, as in {3, 0}, must come back in list order (0 then 3). An empty tick
  // still gives Accepted with an empty choice.
  for (const Case& c : {Case{{}}, Case{{2}}, Case{{3, 0}}, Case{{0, 1, 2, 3}}}) {
    TZVSelectAdapterForm form(adapters_);
    for (int row : c.ticked) List(form)->topLevelItem(row)->setCheckState(0, Qt::Checked);
    Find<QAbstractButton>(&form, "OkBitBtn")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    std::vector<int> expected = c.ticked;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(form.ChosenAdapters().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Each chosen record must match the input record byte for byte, not just by name.
      EXPECT_EQ(0, std::memcmp(&form.ChosenAdapters()[i], &adapters_[expected[i]], sizeof(ZV_ADAPTER_INFO)));
    }
  }
}

TEST(MaxMemoryForm, AcceptsOnlyTheOfferedRange) {
  QtTestApplication();
  TMaxMemoryForm form;
  QSpinBox* value = Find<QSpinBox>(&form, "ValueEdit");
  struct Case { int entered; int kept; };
  // The spin box keeps values between 5120 and 4194303. A value one below is raised to 5120, and a
  // value one above is lowered to 4194303.
  for (Case c : {Case{5119, 5120}, Case{5120, 5120}, Case{51200, 51200}, Case{4194303, 4194303}, Case{4194304, 4194303}}) {
    value->setValue(c.entered);
    EXPECT_EQ(value->value(), c.kept) << c.entered;
  }
}

TEST(MessageBoxHook, EngineMessagesShowAsMessageBoxesWithTheirCaptionAndText) {
  QtTestApplication();
  InstallMessageBoxHook();
  // Each engine message kind maps to a box icon. Ok answers true and Cancel answers false, and a
  // question can take either.
  struct Case { MessageKind kind; QMessageBox::Icon icon; QMessageBox::StandardButton press; bool answer; };
  const Case cases[] = {
      {MessageKind::Error, QMessageBox::Critical, QMessageBox::Ok, true},
      {MessageKind::Warning, QMessageBox::Warning, QMessageBox::Ok, true},
      {MessageKind::Question, QMessageBox::Question, QMessageBox::Ok, true},
      {MessageKind::Question, QMessageBox::Question, QMessageBox::Cancel, false},
  };
  for (const Case& c : cases) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The handler records what the box showed before clicking, because the box is gone once
    // ShowMessage returns.
    OnNextModalDialog("EngineMessageBox", [&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      box->button(c.press)->click();
    });
    // The caption and text are passed through unchanged, with no correction of their spelling.
    EXPECT_EQ(ShowMessage(c.kind, "ERRRO", "Fail to open data file!"), c.answer);
    EXPECT_EQ(caption, "ERRRO");
    EXPECT_EQ(text, "Fail to open data file!");
    EXPECT_EQ(icon, c.icon);
  }
  QString caption, text;
  OnNextModalDialog("EngineMessageBox", [&](QWidget* dialog) {
    caption = dialog->windowTitle();
    text = qobject_cast<QMessageBox*>(dialog)->text();
    qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
  });
  // An engine error code is turned into the "ERROR" caption and the code's own text.
  PsShowError(PS_CANNOT_OPEN_DRIVER);
  EXPECT_EQ(caption, "ERROR");
  EXPECT_EQ(text, "Can't open driver!");
  // Removing the hook keeps later tests from getting message boxes for engine messages.
  SetMessageHook(nullptr);
}

}  // namespace
}  // namespace zv::test

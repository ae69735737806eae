// The packet generator window: one window listing the program's frames, frames added in
// the editor and sent through the emulated driver in rounds, frames on closed adapters
// refused, the send options, deleting and modifying rows.
#include <QAction>
#include <QHash>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/capture/open_adapters.h"
#include "engine/capture/send_frames.h"
#include "tests/generator/generator_fixture.h"
#include "widgets/hex_editor.h"

namespace zv::test {
namespace {

// True when the named tool button can be pressed.
bool Enabled(QWidget* window, const char* name) { return Find<QToolButton>(window, name)->isEnabled(); }

// Pixels of the row's description cell, as drawn now, that stand out from the cell's
// background (its most common colour): the drawn letters.
int DrawnTextPixels(QTreeWidget* list, int row) {
  // Captures the list as it is painted at this moment, selection highlight included.
  const QImage picture = list->viewport()->grab().toImage();
  QRect cell = list->visualItemRect(list->topLevelItem(row));
  // Limits the cell to the first column, the description.
  cell.setWidth(list->columnWidth(0));
  // Shrinks the cell by 3 pixels on each side to leave out borders and the focus frame.
  cell.adjust(3, 3, -3, -3);
  QHash<QRgb, int> counts;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) ++counts[picture.pixel(x, y)];
  }
  // The most frequent colour in the cell is taken as its background.
  const QRgb background = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(), [](auto a, auto b) {
                            return a.second < b.second;
                          })->first;
  int drawn = 0;
  for (auto [colour, count] : counts.asKeyValueRange()) {
    // Only pixels whose grey level differs from the background's by more than 60 are counted, so
    // faint or washed-out text counts little.
    if (std::abs(qGray(colour) - qGray(background)) > 60) drawn += count;
  }
  return drawn;
}

TEST_F(GeneratorWindowTest, TheWindowStartsIdleWithItsButtonsListAndHint) {
  StartProgram();
  OpenGenerator();
  EXPECT_EQ(generator_->windowTitle(), "Packet Generator");
  // At least 600 pixels wide, measured on the window's parent.
  EXPECT_GE(generator_->parentWidget()->width(), 600);
  struct Button { const char* name; const char* hint; bool enabled; };
  for (Button b : {Button{"AddFrameButton", "Add data frame", true}, Button{"ModifyToolButton", "Modify data frame", false},
                   Button{"DeleteToolButton", "Delete data frame", false}, Button{"SendToolButton", "Send data frame", false},
                   Button{"StopToolButton", "Stop", false}, Button{"OptionButton", "Option", true}}) {
    auto* button = Find<QToolButton>(generator_, b.name);
    EXPECT_EQ(button->toolTip(), b.hint) << b.name;
    EXPECT_EQ(button->isEnabled(), b.enabled) << b.name;
  }
  auto* hint = Find<QLabel>(generator_, "DragLabel");
  EXPECT_EQ(hint->text(), "Use right mouse button to Drag packet from \"Protocol Packet Analyst\" ");
  EXPECT_TRUE(hint->font().bold() || hint->styleSheet().contains("bold"));
  QTreeWidgetItem* header = List()->headerItem();
  EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2)}),
            QStringList({"Description", "Length", "Sent by ..."}));
  EXPECT_FALSE(Find<QTimer>(generator_, "SendTimer")->isActive());
}

TEST_F(GeneratorWindowTest, OneWindowExistsAndReopeningShowsTheSameFrames) {
  StartProgram();
  OpenGenerator();
  AddFrameInEditor("first", GeneratedFrame(1));
  AddFrameInEditor("second", GeneratedFrame(2, 80));
  TPacketGeneratorForm* first = generator_;
  // Opening the generator a second time must return the same window, not a new one.
  EXPECT_EQ(OpenGenerator(), first) << "the menu item shows the window that is open";
  EXPECT_EQ(form_->findChildren<TPacketGeneratorForm*>().size(), 1);

  // Closing the parent destroys the generator, while the frame list remains with the program.
  generator_->parentWidget()->close();
  ProcessEvents();
  EXPECT_EQ(form_->PacketGeneratorWindow(), nullptr) << "closing destroys the window";
  ASSERT_EQ(SendFrames().size(), 2u) << "the frames belong to the program run";
  OpenGenerator();
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(RowTexts(0), QStringList({"first", "60", "Emulated Adapter Zero"}));
  EXPECT_EQ(RowTexts(1), QStringList({"second", "80", "Emulated Adapter Zero"}));
}

TEST_F(GeneratorWindowTest, SendingWithDefaultOptionsSendsEachSelectedFrameOnceThenReturnsToIdle) {
  StartProgram();
  OpenGenerator();
  // The frames are 60, 61 and 99 bytes long, so each is recognisable in the pcap.
  const std::vector<uint8_t> one = GeneratedFrame(1), two = GeneratedFrame(2, 61), three = GeneratedFrame(3, 99);
  AddFrameInEditor("one", one);
  AddFrameInEditor("two", two);
  AddFrameInEditor("three", three);
  // Rows are selected as 2 and then 0, yet frames leave in list order: one, then three.
  SelectRows({2, 0});
  EXPECT_TRUE(Enabled(generator_, "SendToolButton"));
  PressGeneratorButton("SendToolButton");
  EXPECT_TRUE(generator_->IsSending());
  // The timer interval equals the default delay of 10 ms.
  EXPECT_EQ(Find<QTimer>(generator_, "SendTimer")->interval(), 10);
  for (const char* name : {"AddFrameButton", "ModifyToolButton", "SendToolButton", "DeleteToolButton", "OptionButton"}) {
    EXPECT_FALSE(Enabled(generator_, name)) << name;
  }
  EXPECT_TRUE(Enabled(generator_, "StopToolButton"));
  // Polls until the window reports idle or the wait gives up.
  ASSERT_TRUE(WaitFor([&] { return !generator_->IsSending(); }));
  EXPECT_EQ(SentFrames(), (std::vector<std::vector<uint8_t>>{one, three})) << "list order, byte for byte";
  for (const char* name : {"AddFrameButton", "ModifyToolButton", "SendToolButton", "DeleteToolButton", "OptionButton"}) {
    EXPECT_TRUE(Enabled(generator_, name)) << name;
  }
  EXPECT_FALSE(Enabled(generator_, "StopToolButton"));
}

TEST_F(GeneratorWindowTest, SelectedRowsKeepReadableTextWhileAndAfterSending) {
  StartProgram();
  OpenGenerator();
  AddFrameInEditor("first frame", GeneratedFrame(1));
  AddFrameInEditor("second frame", GeneratedFrame(2));
  // These are the same options the continuous test uses to keep sending until Stop, so the row
  // stays selected during the check.
  CurrentSendOptions() = SendOptions{5, 0};
  SelectRows({1});
  List()->setFocus();
  ProcessEvents();
  // Measured with the list focused, so the active selection colours are in use.
  const int before = DrawnTextPixels(List(), 1);
  ASSERT_GT(before, 20) << "the selected row's text is drawn";
  PressGeneratorButton("SendToolButton");
  // Half of the earlier count is enough; the check only requires the text to stay visible under
  // the sending-state colours.
  EXPECT_GT(DrawnTextPixels(List(), 1), before / 2) << "while sending";
  PressGeneratorButton("StopToolButton");
  EXPECT_GT(DrawnTextPixels(List(), 1), before / 2) << "after Stop";
  EXPECT_GT(DrawnTextPixels(List(), 0), 20) << "an unselected row";
}

TEST_F(GeneratorWindowTest, TheOptionsDialogSetsRoundsAndDelay) {
  StartProgram();
  OpenGenerator();
  const std::vector<uint8_t> one = GeneratedFrame(1), two = GeneratedFrame(2);
  AddFrameInEditor("one", one);
  AddFrameInEditor("two", two);
  OnNextModalDialog("TPktGenOptForm", [](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Packet Send Option ");
    // The defaults are a ticked delay of 10 ms and one round.
    EXPECT_TRUE(Find<QCheckBox>(dialog, "DelayCheckBox")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(dialog, "MsSpinEdit")->value(), 10);
    EXPECT_TRUE(Find<QRadioButton>(dialog, "TimeButton")->isChecked());
    EXPECT_EQ(Find<QSpinBox>(dialog, "TimesSpinEdit")->value(), 1);
    EXPECT_EQ(Find<QSpinBox>(dialog, "TimesSpinEdit")->maximum(), 2000000000);
    Find<QSpinBox>(dialog, "TimesSpinEdit")->setValue(3);
    // Unticking the delay makes the stored delay 0 and disables the milliseconds box.
    Find<QCheckBox>(dialog, "DelayCheckBox")->click();
    EXPECT_FALSE(Find<QSpinBox>(dialog, "MsSpinEdit")->isEnabled()) << "follows its check box";
    QMetaObject::invokeMethod(dialog, "accept");
  });
  PressGeneratorButton("OptionButton");
  EXPECT_EQ(CurrentSendOptions().SendDelay, 0u);
  EXPECT_EQ(CurrentSendOptions().SendRepeat, 3u);

  SelectRows({0, 1});
  PressGeneratorButton("SendToolButton");
  ASSERT_TRUE(WaitFor([&] { return !generator_->IsSending(); }));
  // Each of the 3 rounds sends every selected frame in list order.
  EXPECT_EQ(SentFrames(), (std::vector<std::vector<uint8_t>>{one, two, one, two, one, two}));

  OnNextModalDialog("TPktGenOptForm", [](QWidget* dialog) {
    // A stored delay of 0 shows as an unticked box with 1 in the spin box.
    EXPECT_FALSE(Find<QCheckBox>(dialog, "DelayCheckBox")->isChecked()) << "a delay of 0 shows unticked";
    EXPECT_EQ(Find<QSpinBox>(dialog, "MsSpinEdit")->value(), 1);
    Find<QRadioButton>(dialog, "ContinuousButton")->click();
    EXPECT_FALSE(Find<QSpinBox>(dialog, "TimesSpinEdit")->isEnabled());
    QMetaObject::invokeMethod(dialog, "reject");
  });
  PressGeneratorButton("OptionButton");
  EXPECT_EQ(CurrentSendOptions().SendRepeat, 3u) << "Cancel changes nothing";
}

TEST_F(GeneratorWindowTest, ContinuousSendingGoesOnUntilStop) {
  StartProgram();
  OpenGenerator();
  AddFrameInEditor("one", GeneratedFrame(1));
  CurrentSendOptions() = SendOptions{5, 0};
  SelectRows({0});
  PressGeneratorButton("SendToolButton");
  // At least 5 frames from one selected row means it went past a single round.
  ASSERT_TRUE(WaitFor([&] { return SentFrames().size() >= 5; }));
  EXPECT_TRUE(generator_->IsSending());
  PressGeneratorButton("StopToolButton");
  EXPECT_FALSE(generator_->IsSending());
  const size_t sent = SentFrames().size();
  // Waits 100 ms to catch any frame still queued after Stop.
  ProcessEvents(100);
  EXPECT_EQ(SentFrames().size(), sent) << "nothing leaves after Stop";
}

TEST_F(GeneratorWindowTest, AFrameOnAClosedAdapterIsRefusedAndTheOthersAreSent) {
  StartProgram();
  OpenGenerator();
  const std::vector<uint8_t> old = GeneratedFrame(1), fresh = GeneratedFrame(2);
  AddFrameInEditor("on old adapter", old);
  // Only adapter 1 stays open, so the first frame now refers to an adapter that was closed.
  OnNextModalDialog("TZVSelectAdapterForm", TickAdapters({1}));
  form_->CaptureSelectAdapterClick();
  ProcessEvents();
  AddFrameInEditor("on new adapter", fresh);
  EXPECT_EQ(RowTexts(0), QStringList({"on old adapter", "60", "Emulated Adapter Zero"}));
  EXPECT_EQ(RowTexts(1), QStringList({"on new adapter", "60", "Emulated Adapter One"}));

  SelectRows({0, 1});
  PressGeneratorButton("SendToolButton");
  ASSERT_TRUE(WaitFor([&] { return !generator_->IsSending(); }));
  // The refused frame is reported and skipped; the other selected frame is still sent.
  EXPECT_TRUE(messages_.Contains("ERROR", "Can't send 'on old adapter' data frame because Adapter was closed!"));
  EXPECT_EQ(SentFrames(), (std::vector<std::vector<uint8_t>>{fresh}));

  const size_t shown = messages_.Messages().size();
  SelectRows({0});
  PressGeneratorButton("SendToolButton");
  // Sending starts with nothing sendable, and the first timer tick reports the error and stops.
  EXPECT_TRUE(generator_->IsSending()) << "sending starts even with nothing sendable";
  ASSERT_TRUE(WaitFor([&] { return !generator_->IsSending(); })) << "and its first tick stops it";
  EXPECT_EQ(messages_.Messages().size(), shown + 1);
  EXPECT_EQ(SentFrames().size(), 1u);
}

TEST_F(GeneratorWindowTest, ModifyPresetsTheEditorAndRewritesTheRow) {
  StartProgram();
  OpenGenerator();
  AddFrameInEditor("original", GeneratedFrame(1));
  OnNextModalDialog("TZVSelectAdapterForm", TickAdapters({1}));
  form_->CaptureSelectAdapterClick();
  ProcessEvents();

  SelectRows({0});
  OnNextModalDialog("TDataFrameForm", [](QWidget* editor) {
    auto* adapters = Find<QComboBox>(editor, "NICComboBoxEx");
    // -1 because the frame's adapter was closed when the adapter selection changed.
    EXPECT_EQ(adapters->currentIndex(), -1) << "the frame's adapter is no longer open";
    EXPECT_EQ(Find<QLineEdit>(editor, "NameEdit")->text(), "original");
    EXPECT_EQ(Find<THexEditor>(editor, "DataHexEditor")->data(),
              QByteArray(reinterpret_cast<const char*>(GeneratedFrame(1).data()), 60));
    auto* ok = Find<QPushButton>(editor, "OkBitBtn");
    EXPECT_FALSE(ok->isEnabled()) << "no adapter chosen yet";
    adapters->setCurrentIndex(0);
    EXPECT_TRUE(ok->isEnabled());
    Find<QLineEdit>(editor, "NameEdit")->setText("changed");
    ok->click();
  });
  const QPoint onRow = List()->visualItemRect(List()->topLevelItem(0)).center();
  // The press comes before the double click, as with a real mouse, so the row is current when the
  // editor opens.
  QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, onRow);
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, onRow);
  ProcessEvents();
  EXPECT_EQ(RowTexts(0), QStringList({"changed", "60", "Emulated Adapter One"}));
  ASSERT_EQ(SendFrames().size(), 1u);
  // Index 0 of the box is now the first open adapter, and the frame is stored with it.
  EXPECT_EQ(SendFrames()[0]->FrameAdapter, OpenAdapters()[0]);
}

TEST_F(GeneratorWindowTest, DeleteRemovesTheSelectedFramesAndGivesBackTheirAdapter) {
  StartProgram();
  OpenGenerator();
  for (const char* name : {"a", "b", "c"}) AddFrameInEditor(name, GeneratedFrame(1));
  ZV_ADAPTER_OPEN_BLOCK* adapter = OpenAdapters()[0];
  // Each frame holds a reference to its adapter; deleting two frames should lower the count by 2.
  const int held = adapter->ReferenceCount.load();
  SelectRows({0, 2});
  PressGeneratorButton("DeleteToolButton");
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  EXPECT_EQ(RowTexts(0)[0], "b");
  ASSERT_EQ(SendFrames().size(), 1u);
  EXPECT_EQ(SendFrameDescription(*SendFrames()[0]), "b");
  EXPECT_EQ(adapter->ReferenceCount.load(), held - 2);

  SelectRows({0});
  List()->setFocus();
  // The Delete key removes the selection just as the tool button does.
  QTest::keyClick(List(), Qt::Key_Delete);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_TRUE(SendFrames().empty());
  EXPECT_FALSE(Enabled(generator_, "SendToolButton")) << "nothing selected any more";
}

}  // namespace
}  // namespace zv::test

// The main window's View menu: Auto Scroll and the Time column's formats, shown as the
// packet lists' preferences are and changing them; and Ctrl+O opening a file.
#include <QAction>
#include <QMenu>

#include "analysis/packet_list/packet_list_preferences.h"
#include "tests/app/main_window_fixture.h"

namespace zv::test {
namespace {

class ViewMenuTest : public MainWindowTest {
 protected:
  ~ViewMenuTest() override {
    PacketListPreferences::Instance().SetFormat(TimeFormat::Absolute);
    PacketListPreferences::Instance().SetAutoScroll(false);
  }
};

TEST_F(ViewMenuTest, TheViewMenuShowsAndChangesThePacketListPreferences) {
  StartProgram();
  PacketListPreferences& preferences = PacketListPreferences::Instance();
  auto* autoScroll = Find<QAction>(form_.get(), "AutoScrollItem");
  EXPECT_EQ(autoScroll->text(), "Auto Scroll");
  autoScroll->trigger();
  EXPECT_TRUE(preferences.AutoScroll());
  preferences.SetAutoScroll(false);  // as scrolling up in a live list does
  EXPECT_FALSE(autoScroll->isChecked());

  struct Case { const char* item; TimeFormat format; };
  for (Case c : {Case{"SincePreviousPacketItem", TimeFormat::SincePreviousPacket},
                 Case{"SinceFirstPacketItem", TimeFormat::SinceFirstPacket},
                 Case{"AbsoluteTimeItem", TimeFormat::Absolute}}) {
    auto* item = Find<QAction>(form_.get(), c.item);
    item->trigger();
    EXPECT_EQ(preferences.Format(), c.format) << c.item;
    EXPECT_TRUE(item->isChecked());
  }
  EXPECT_EQ(Find<QMenu>(form_.get(), "TimeFormatMenu")->title(), "Time Format");
}

TEST_F(ViewMenuTest, CtrlOOpensAFile) {
  StartProgram();
  EXPECT_EQ(Find<QAction>(form_.get(), "Open1")->shortcut(), QKeySequence(QKeySequence::Open));
}

}  // namespace
}  // namespace zv::test

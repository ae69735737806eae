// The connection monitor window over the emulated driver's connection table.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/connections/connection_control.h"
#include "monitor/process_form.h"
#include "platform/driver/driver_observation.h"
#include "platform/network_info.h"
#include "tests/monitor/monitor_fixture.h"

namespace zv::test {
namespace {

class ProcessFormTest : public MonitorWindowTest {
 protected:
  // Each helper looks the window up again, so they work only while the monitor window is open.
  TZVProcessForm* Window() { return form_->ConnectionMonitorWindow(); }
  QTreeWidget* Tree() { return Window()->procTreeView(); }
  QToolButton* Button(const char* name) { return Find<QToolButton>(Window(), name); }
  void Select(QTreeWidgetItem* item) {
    // Clearing first leaves the node under test as the only selected one, which is what the tool
    // buttons follow.
    Tree()->clearSelection();
    item->setSelected(true);
  }
  static QStringList Texts(QTreeWidgetItem* item) {
    // These are the column-0 captions of the direct children, in tree order.
    QStringList texts;
    for (int k = 0; k < item->childCount(); ++k) texts << item->child(k)->text(0);
    return texts;
  }
};

TEST_F(ProcessFormTest, OpensAtStartAndGroupsEntriesByOwnerWithoutRegardToCase) {
  StartWithConnections();
  ASSERT_NE(Window(), nullptr) << "opened at start";
  EXPECT_EQ(Window()->windowTitle(), "Connection Monitor");
  EXPECT_EQ(Tree()->topLevelItemCount(), 3);  // browser (either case), Unknown, resolver
  QTreeWidgetItem* browser = ProcessNode("browser");
  ASSERT_NE(browser, nullptr);
  // A process node's children are IP, then TCP, then UDP, so the tests below use child 1 for TCP
  // and child 2 for UDP.
  EXPECT_EQ(Texts(browser), (QStringList{"IP", "TCP", "UDP"}));
  EXPECT_EQ(Texts(browser->child(1)),
            (QStringList{"ESTABLISHED: Local:  10.  0.  0.  5:1025 Remote  10.  0.  0.  1:80 Send 0 Receive 0",
                         "LISTENING: Local: " + QString::fromStdString(zv::platform::ComputerName()) + ":1025"}));
  EXPECT_EQ(browser->child(2)->childCount(), 1) << "the binding of /usr/bin/BROWSER joins /usr/bin/browser";
  EXPECT_NE(ProcessNode("Unknown"), nullptr) << "an entry without process name";
}

TEST_F(ProcessFormTest, AProcessWhoseEntriesAreGoneLeavesAtTheNextRefresh) {
  StartWithConnections();
  ASSERT_NE(ProcessNode("resolver"), nullptr);
  // Ending pid 1300 removes entry 105, the resolver's only entry; the tree changes only when
  // RefreshConnections runs.
  ASSERT_TRUE(zv::driver::EndEmulatedProcess(1300));
  Window()->RefreshConnections();
  EXPECT_EQ(ProcessNode("resolver"), nullptr);
  EXPECT_EQ(Tree()->topLevelItemCount(), 2);
}

TEST_F(ProcessFormTest, CommandsFollowTheSelectedNode) {
  StartWithConnections();
  QTreeWidgetItem* browser = ProcessNode("browser");
  ASSERT_NE(browser, nullptr);
  // Each case gives the expected enabled state of the Monitor and Close tool buttons for one kind
  // of node.
  struct Case {
    QTreeWidgetItem* node;
    bool monitor;
    bool close;
  };
  // Only an established TCP entry can be closed, while a listening entry and a protocol node offer
  // neither command.
  for (const Case& c : {Case{browser->child(1)->child(0), true, true},   // established TCP
                        Case{browser->child(1)->child(1), false, false},  // listening TCP
                        Case{browser->child(2)->child(0), true, false},   // UDP binding
                        Case{browser->child(1), false, false},            // protocol node
                        Case{browser, true, false}}) {
    Select(c.node);
    EXPECT_EQ(Button("MonitorToolButton")->isEnabled(), c.monitor) << c.node->text(0).toStdString();
    EXPECT_EQ(Button("CloseToolButton")->isEnabled(), c.close) << c.node->text(0).toStdString();
  }
}

TEST_F(ProcessFormTest, MonitoringAnApplicationMarksItRedAndClosingReachesTheDriver) {
  StartWithConnections();
  QTreeWidgetItem* resolver = ProcessNode("resolver");
  ASSERT_NE(resolver, nullptr);
  Select(resolver);
  Button("MonitorToolButton")->click();
  bool monitored = false;
  // The check asks the engine, not the tree, so it shows that the click reached the monitored
  // application list.
  ASSERT_EQ(PsQueryApplicationMonitored("/usr/sbin/resolver", &monitored), PS_SUCCESS);
  EXPECT_TRUE(monitored);
  // Refresh rebuilds the tree, so the resolver node is looked up again. The selection is cleared
  // because the colour check is made on an unselected item.
  Window()->RefreshConnections();
  Tree()->clearSelection();
  resolver = ProcessNode("resolver");
  EXPECT_EQ(resolver->foreground(0).color(), QColor(Qt::red)) << "a monitored application, not selected";
  // child(2)->child(0) is the resolver's UDP binding on port 53.
  EXPECT_EQ(resolver->child(2)->child(0)->foreground(0).color(), QColor(Qt::red)) << "its monitored binding";
  EXPECT_NE(ProcessNode("browser")->foreground(0).color(), QColor(Qt::red));
  QTreeWidgetItem* established = ProcessNode("browser")->child(1)->child(0);
  Select(established);
  Button("CloseToolButton")->click();
  // Close hands the driver the id of connection 101, and no other connection is closed.
  EXPECT_EQ(zv::driver::EmulatedClosedConnections(), std::vector<uint32_t>{101});
}

TEST_F(ProcessFormTest, TheChooseDialogNamesAnApplicationToMonitor) {
  StartWithConnections();
  // The handler is registered before the click because the choose dialog runs modally; the click
  // returns only after the handler presses OK.
  OnNextModalDialog("TZVChooseAppForm", [](QWidget* dialog) {
    auto* ok = Find<QPushButton>(dialog, "OKBtn");
    EXPECT_FALSE(ok->isEnabled()) << "OK needs an application";
    Find<QLineEdit>(dialog, "AppEdit")->setText("/usr/bin/editor");
    // Enabled is checked by default, so OK adds the application as monitored.
    EXPECT_TRUE(Find<QCheckBox>(dialog, "EnabledCheckBox")->isChecked());
    ok->click();
  });
  Button("ToolButton1")->click();
  bool monitored = false;
  ASSERT_EQ(PsQueryApplicationMonitored("/usr/bin/editor", &monitored), PS_SUCCESS);
  EXPECT_TRUE(monitored);
}

TEST_F(ProcessFormTest, TheMonitorMenuItemShowsTheOneWindow) {
  StartWithConnections();
  TZVProcessForm* first = Window();
  // Closing the frame that holds the window, not the window itself, is what makes Window() return
  // null once events are processed.
  first->parentWidget()->close();
  ProcessEvents();
  EXPECT_EQ(Window(), nullptr);
  QAction* item = form_->findChild<QAction*>("ConnectionItem");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  // Triggering twice shows that a second trigger reuses the open window instead of adding another.
  item->trigger();
  item->trigger();
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(form_->findChildren<TZVProcessForm*>().size(), 1);
}

}  // namespace
}  // namespace zv::test

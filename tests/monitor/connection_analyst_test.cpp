// The connection analyst windows: created per application by the main window's routing,
// fed with the application's connection packets, filtered, searched and exported.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "engine/connections/connection_control.h"
#include "monitor/connection_analyst_form.h"
#include "monitor/connection_packet_model.h"
#include "monitor/process_form.h"
#include "tests/monitor/monitor_fixture.h"
#include "tests/support/test_files.h"
#include "widgets/find_state.h"
#include "widgets/hex_editor.h"

namespace zv::test {
namespace {

// Monitor takes the last listed window whose path matches exactly; if none reaches `count` packets
// before WaitFor gives up it can return null or a short window, so callers assert.
class ConnectionAnalystTest : public MonitorWindowTest {
 protected:
  // Monitors the application and waits until the main window has routed `count` packets.
  TZVConnectionAnalystForm* Monitor(const std::string& path, size_t count) {
    // The window is created on the application's first routed packet, so the wait covers both its
    // creation and the packet count.
    EXPECT_EQ(PsMonitorApplication(path, true), PS_SUCCESS);
    TZVConnectionAnalystForm* window = nullptr;
    WaitFor([&] {
      for (TZVConnectionAnalystForm* candidate : form_->ConnectionWindows()) {
        if (candidate->ApplicationPath().toStdString() == path) window = candidate;
      }
      return window != nullptr && window->PacketCount() >= count;
    });
    return window;
  }
  static QString Cell(TZVConnectionAnalystForm* window, int row, int column) {
    // Reads the model directly; after a connection is selected it holds only that connection's
    // rows, numbered from 1.
    return window->packetModel()->index(row, column).data().toString();
  }
};

// The length column holds payload bytes: "GET /" gives 5 in row 0 and the "HTTP/1.1" reply gives 8
// in row 1.
TEST_F(ConnectionAnalystTest, TheFirstPacketOfAnApplicationOpensItsWindowAndEachAddsARow) {
  StartWithConnections();
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 3);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "/usr/bin/browser");
  EXPECT_EQ(window->ShownRowCount(), 3);
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::IdColumn), "1");
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::ProtocolColumn), "HTTP") << "\"GET /\" to port 80";
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::LocalColumn), "10.0.0.5:1025");
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::RemoteColumn), "10.0.0.1:80");
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::WayColumn), "Outgoing");
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::LengthColumn), "5");
  EXPECT_EQ(Cell(window, 1, ConnectionPacketModel::WayColumn), "Incoming");
  EXPECT_EQ(Cell(window, 1, ConnectionPacketModel::LengthColumn), "8");
  EXPECT_EQ(Cell(window, 2, ConnectionPacketModel::IdColumn), "3");
  // Child 1 of the application node holds the TCP connections and child 2 the UDP ones; each
  // connection node uses the analyst text, which keeps a trailing space.
  QTreeWidgetItem* tcp = window->procTreeView()->topLevelItem(0)->child(1);
  ASSERT_EQ(tcp->childCount(), 1);
  EXPECT_EQ(tcp->child(0)->text(0), "Local:  10.  0.  0.  5:1025 Remote  10.  0.  0.  1:80 ");
  EXPECT_EQ(form_->ConnectionWindows().size(), 1u);
}

TEST_F(ConnectionAnalystTest, APathInOtherLetterCaseGoesToTheSameWindow) {
  StartWithConnections();
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 3);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(PsMonitorApplication("/usr/bin/BROWSER", true), PS_SUCCESS);  // the binding 103, no packets
  ASSERT_EQ(PsMonitorApplication("/usr/sbin/resolver", true), PS_SUCCESS);
  // Two windows, browser's and the resolver's, after monitoring the upper-case path shows it
  // opened no third window, and browser's count stays 3.
  WaitFor([&] { return form_->ConnectionWindows().size() == 2; });
  EXPECT_EQ(form_->ConnectionWindows().size(), 2u);
  EXPECT_EQ(window->PacketCount(), 3u);
}

TEST_F(ConnectionAnalystTest, SelectingAConnectionShowsOnlyItsPacketsAndTheApplicationAllAgain) {
  // Adds UDP connection 106 for the same owner with one outgoing packet, so the application has
  // four packets: three TCP and one UDP.
  StartWithConnections(std::string(kMonitorConnections) + R"(
connection 106
  kind udp
  local 10.0.0.5:4000
  remote 10.0.0.1:4001
  pid 1200
  process browser
  owner /usr/bin/browser
  packet out 11 22
)");
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 4);
  ASSERT_NE(window, nullptr);
  QTreeWidgetItem* application = window->procTreeView()->topLevelItem(0);
  QTreeWidgetItem* udp = application->child(2)->child(0);
  // Selecting the UDP node narrows the rows to its single packet; selecting the application node
  // again brings all four back.
  udp->setSelected(true);
  EXPECT_EQ(window->ShownRowCount(), 1);
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::IdColumn), "1") << "renumbered from 1";
  EXPECT_EQ(Cell(window, 0, ConnectionPacketModel::ProtocolColumn), "UDP");
  window->procTreeView()->clearSelection();
  application->setSelected(true);
  EXPECT_EQ(window->ShownRowCount(), 4);
}

TEST_F(ConnectionAnalystTest, ARowShowsItsPayloadAndFields) {
  StartWithConnections();
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 3);
  ASSERT_NE(window, nullptr);
  // Row 1 is the incoming reply from port 80, so its payload reaches the hex editor and its field
  // tree starts at that TCP source.
  window->dataStringGrid()->setCurrentIndex(window->packetModel()->index(1, 0));
  EXPECT_EQ(window->dataHexEditor()->data(), QByteArray("HTTP/1.1"));
  ASSERT_GE(window->dataTreeView()->topLevelItemCount(), 1);
  EXPECT_TRUE(window->dataTreeView()->topLevelItem(0)->text(0).startsWith("TCP: Source = 10.0.0.1:80"))
      << window->dataTreeView()->topLevelItem(0)->text(0).toStdString();
}

TEST_F(ConnectionAnalystTest, SearchFindsBytesOfThePayloadAndExportShowsPayloadLengths) {
  StartWithConnections();
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 3);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ApplyFindRequest(FindInfo(), FindRequest{"post", kFindDataAscii, kFindAll, false}), PS_SUCCESS);
  // Searching from row 0 selects row 2, the first row whose payload holds the ASCII bytes.
  window->SearchPackets(0);
  EXPECT_EQ(window->dataStringGrid()->currentIndex().row(), 2);
  std::string path = ScratchPath("connection-export.txt");
  ASSERT_EQ(window->ExportShownPackets(path), PS_SUCCESS);
  std::string text = ReadText(path);
  EXPECT_NE(text.find("Length             : 5\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Length             : 8\r\n"), std::string::npos);
  EXPECT_EQ(text.find("/usr/bin/browser"), std::string::npos) << "the hex dump covers the payload only";
}

TEST_F(ConnectionAnalystTest, ClosingWhileMonitoredAsksAndCancelKeepsTheWindow) {
  StartWithConnections();
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 3);
  ASSERT_NE(window, nullptr);
  // The answer is armed before close() because close blocks in the query's exec(), and only the
  // poll timer can click a button from inside that loop.
  OnNextModalDialog("StopMonitoringQuery", [](QWidget* box) {
    EXPECT_EQ(static_cast<QMessageBox*>(box)->text(), "Do you want to stop monitoring '/usr/bin/browser'?");
    static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
  });
  window->parentWidget()->close();
  ProcessEvents();
  ASSERT_EQ(form_->ConnectionWindows().size(), 1u) << "Cancel keeps it open";
  OnNextModalDialog("StopMonitoringQuery",
                    [](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
  // The second close is answered Yes, so the window leaves the list and monitoring of the path
  // ends.
  window->parentWidget()->close();
  ProcessEvents();
  EXPECT_TRUE(form_->ConnectionWindows().empty()) << "the closed window leaves the list";
  bool monitored = true;
  ASSERT_EQ(PsQueryApplicationMonitored("/usr/bin/browser", &monitored), PS_SUCCESS);
  EXPECT_FALSE(monitored) << "Yes stops monitoring";
}

TEST_F(ConnectionAnalystTest, AClosedWindowReleasesItsPacketsAndTheirMemory) {
  StartWithConnections();
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 3);
  ASSERT_NE(window, nullptr);
  // Three held packets make the used memory nonzero; after monitoring stops and the window closes,
  // ProcessEvents lets deletion run so the count returns to 0.
  uint64_t used = form_->Memory().Used;
  EXPECT_GT(used, 0u);
  PsMonitorApplication("/usr/bin/browser", false);
  window->parentWidget()->close();
  ProcessEvents();
  EXPECT_EQ(form_->Memory().Used, 0u);
}

TEST_F(ConnectionAnalystTest, TheStatusAreasShowTheMonitoredTrafficLostWhileMonitoring) {
  // Connection 106 reports 4540 packets dropped; the monitor panel stays empty until
  // RefreshConnections, while the analyst panel fills after one timer tick, printed as 4,540 with
  // 0 by driver.
  StartWithConnections(std::string(kMonitorConnections) + R"(
connection 106
  kind tcp
  local 10.0.0.5:1030
  remote 10.0.0.1:443
  state 4
  pid 1200
  process browser
  owner /usr/bin/browser
  packet out 16 03 01
  dropped 4540
)");
  TZVProcessForm* monitorWindow = form_->ConnectionMonitorWindow();
  ASSERT_NE(monitorWindow, nullptr);
  auto* monitorPanel = Find<QLabel>(monitorWindow, "DroppedPanel");
  EXPECT_EQ(monitorPanel->text(), "") << "nothing lost yet";
  TZVConnectionAnalystForm* window = Monitor("/usr/bin/browser", 4);
  ASSERT_NE(window, nullptr);
  // The timer slot is called directly to run one tick at once.
  form_->PktTimerTimer();
  EXPECT_EQ(Find<QLabel>(window, "DroppedPanel")->text(), "Dropped: 4,540 by kernel, 0 by driver");
  EXPECT_TRUE(Find<QLabel>(window, "DroppedPanel")->isVisibleTo(window));
  monitorWindow->RefreshConnections();
  EXPECT_EQ(monitorPanel->text(), "Dropped: 4,540 by kernel, 0 by driver");
}

// With a slice of 0, each tick routes one packet and stops, so counts grow 1, 2, 3 while the queue
// shrinks from 3 to 0.
TEST_F(ConnectionAnalystTest, ATickStopsDispatchingWhenItsSliceIsUsedUpAndTheNextGoesOn) {
  StartWithConnections();
  Find<QTimer>(form_.get(), "PktTimer")->stop();  // the test ticks by hand
  form_->SetConnectionDispatchSlice(0);             // used up by the first packet of a tick
  ASSERT_EQ(PsMonitorApplication("/usr/bin/browser", true), PS_SUCCESS);
  ASSERT_TRUE(WaitFor([&] { return form_->QueuedConnectionPackets() == 3; }));
  std::vector<size_t> routed;
  for (int tick = 0; tick < 3; ++tick) {
    form_->PktTimerTimer();
    ASSERT_EQ(form_->ConnectionWindows().size(), 1u);
    routed.push_back(form_->ConnectionWindows().front()->PacketCount());
    // Tick t has routed t + 1 packets and leaves 2 - t queued; tick 0 leaves 2.
    EXPECT_EQ(form_->QueuedConnectionPackets(), 2u - tick);
  }
  EXPECT_EQ(routed, (std::vector<size_t>{1, 2, 3}));
  TZVConnectionAnalystForm* window = form_->ConnectionWindows().front();
  std::vector<QString> lengths;
  for (int row = 0; row < 3; ++row) lengths.push_back(Cell(window, row, ConnectionPacketModel::LengthColumn));
  EXPECT_EQ(lengths, (std::vector<QString>{"5", "8", "4"})) << "in arrival order";
  // Restoring the full slice lets a single tick take everything that waits.
  form_->SetConnectionDispatchSlice(TZelvoranMainForm::kConnectionSliceMs);
  ASSERT_EQ(PsMonitorApplication("/usr/sbin/resolver", true), PS_SUCCESS);
  ASSERT_TRUE(WaitFor([&] { return form_->QueuedConnectionPackets() == 1; }));
  form_->PktTimerTimer();
  EXPECT_EQ(form_->QueuedConnectionPackets(), 0u) << "a whole slice takes all that waits";
}

}  // namespace
}  // namespace zv::test

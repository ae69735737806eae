/*
 * Starts the program over the emulated driver with a scripted connection table and finds process
 * nodes in the connection monitor window's tree. StartWithConnections must run before ProcessNode,
 * which reads the window that the started program opened.
 */
#include "tests/monitor/monitor_fixture.h"

#include <QTreeWidget>

#include "monitor/process_form.h"

namespace zv::test {

// Entry 104 has no pid and an empty process name. Entry 105 is the only entry of pid 1300, so
// ending that process leaves the resolver node with no entries.
const char* const kMonitorConnections = R"(
connection 101
  kind tcp
  local 10.0.0.5:1025
  remote 10.0.0.1:80
  state 4
  pid 1200
  process browser
  owner /usr/bin/browser
  key 7
  packet out 47 45 54 20 2f
  packet in 48 54 54 50 2f 31 2e 31
  packet out 50 4f 53 54
connection 102
  kind tcp
  local 0.0.0.0:1025
  state 0
  pid 1200
  process browser
  owner /usr/bin/browser
  key 7
connection 103
  kind udp
  local 10.0.0.5:5353
  pid 1201
  process browser
  owner /usr/bin/BROWSER
connection 104
  kind tcp
  local 10.0.0.5:2000
  remote 10.0.0.9:25
  state 4
  process ""
connection 105
  kind udp
  local 10.0.0.5:53
  pid 1300
  process resolver
  owner /usr/sbin/resolver
  packet in 01 02 03
)";

void MonitorWindowTest::StartWithConnections(const std::string& connections) {
  // The driver file is set before StartProgram so that the program starts over this table.
  UseDriverFile(connections);
  StartProgram();
}

QTreeWidgetItem* MonitorWindowTest::ProcessNode(const QString& caption) {
  TZVProcessForm* window = form_->ConnectionMonitorWindow();
  // The window can be closed and gone, so callers get null rather than a dangling window.
  if (window == nullptr) return nullptr;
  QList<QTreeWidgetItem*> found = window->procTreeView()->findItems(caption, Qt::MatchExactly);
  // findItems matches column 0 exactly; of duplicate captions, the first is taken.
  return found.isEmpty() ? nullptr : found.first();
}

}  // namespace zv::test

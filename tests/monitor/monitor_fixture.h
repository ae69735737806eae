// The program started over an emulated driver with a connection table.
#pragma once

#include <string>

#include "tests/app/main_window_fixture.h"

class QTreeWidgetItem;

namespace zv::test {

// A browser (two TCP entries under key 7, scripted packets), the same browser under a path
// in other letter case with a UDP binding, an owner without a name, and a resolver.
extern const char* const kMonitorConnections;

class MonitorWindowTest : public MainWindowTest {
 protected:
  void StartWithConnections(const std::string& connections = kMonitorConnections);
  // The top-level node of that caption in the connection monitor window; null when none.
  QTreeWidgetItem* ProcessNode(const QString& caption);
};

}  // namespace zv::test

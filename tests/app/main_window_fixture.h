// The program's main window started as the program starts it, over the emulated capture
// driver with two adapters, the delivered decoders and this test's own settings store.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/zelvoran_main_form.h"
#include "tests/gui_support/gui_test_helpers.h"

class QTableView;
class QTreeWidget;

namespace zv::test {

// The frames the emulated adapters deliver, as the driver file lists them.
const std::vector<std::vector<uint8_t>>& AdapterZeroFrames();
const std::vector<std::vector<uint8_t>>& AdapterOneFrames();

class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest();
  ~MainWindowTest() override;

  // Writes a driver file (the two adapters, and `extraAdapters` text appended) and makes
  // it the emulated driver of this process.
  void UseDriverFile(const std::string& extraAdapters = std::string(), bool withAdapters = true);
  // Starts the program: the adapter dialog appears and `choose` answers it (by default it
  // ticks the first adapter and presses OK).
  void StartProgram(std::function<void(QWidget* dialog)> choose = nullptr);
  // Ends the program as closing its window does.
  void EndProgram();

  // Presses a tool button of the cool bar.
  void Press(const char* buttonName);
  // Runs the event loop until `done` or the time is up.
  bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000);
  static QTableView* GridOf(TZVDataAnalystForm* window);

  // Driver settings written before the adapters by UseDriverFile (e.g. "sent-frames x\n").
  std::string driverSettings_;
  QApplication& application_;
  MessageRecorder messages_;
  std::unique_ptr<TZelvoranMainForm> form_;
};

// Ticks the rows of the adapter dialog with those indexes and presses OK.
std::function<void(QWidget*)> TickAdapters(std::vector<int> rows);

}  // namespace zv::test

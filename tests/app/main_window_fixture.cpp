/*
 * Sets up each main-window test on an emulated capture driver. A config text lists two adapters
 * with the frames each one delivers, and ZELVORAN_DRIVER points at that file before the driver is
 * reset so it rereads it. The constructor clears the settings key and the shared window layout
 * record, and the destructor frees the form before resetting the driver, so each test starts as a
 * first run. StartProgram answers the adapter dialog and then builds and shows the main form. The
 * helpers press toolbar buttons, poll conditions in 20 ms steps, and find an analysis window's
 * grid.
 */
#include "tests/app/main_window_fixture.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>

#include "engine/core/engine_state.h"
#include "engine/core/settings_keys.h"
#include "platform/driver/capture_driver.h"
#include "platform/settings_store.h"
#include "tests/gui_support/qt_test_application.h"
#include "tests/support/test_files.h"
#include "widgets/window_layout.h"

namespace zv::test {

namespace {

// Both addresses use the prefix 02:5a:56:00:00, with the last byte taken from the arguments, which
// matches the adapter addresses written to the driver file. For example, (0xff, 1, 0x0806, 60)
// gives a 14-byte header followed by padding bytes 0x0e to 0x3b. A length under 14 leaves the
// header whole.
std::vector<uint8_t> EthernetFrame(uint8_t destination, uint8_t source, uint16_t type, size_t length) {
  std::vector<uint8_t> frame = {0x02, 0x5a, 0x56, 0, 0, destination, 0x02, 0x5a, 0x56, 0, 0, source,
                                static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
  while (frame.size() < length) frame.push_back(static_cast<uint8_t>(frame.size()));
  return frame;
}

std::string HexLine(const std::vector<uint8_t>& frame) {
  std::string line = "  frame";
  // Four bytes hold a space, two hex digits and the terminating zero.
  char byte[4];
  for (uint8_t value : frame) {
    std::snprintf(byte, sizeof byte, " %02x", value);
    line += byte;
  }
  return line + "\n";
}

}  // namespace

const std::vector<std::vector<uint8_t>>& AdapterZeroFrames() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    std::vector<std::vector<uint8_t>> list;
    // The list holds ten frames: an ARP broadcast, eight frames of type 0x88b5 with lengths 60,
    // 67, ..., 109, and an ARP reply.
    list.push_back(EthernetFrame(0xff, 1, 0x0806, 60));
    for (int i = 0; i < 8; ++i) list.push_back(EthernetFrame(2, 1, 0x88b5, 60 + i * 7));
    list.push_back(EthernetFrame(1, 2, 0x0806, 60));
    return list;
  }();
  return frames;
}

const std::vector<std::vector<uint8_t>>& AdapterOneFrames() {
  static const std::vector<std::vector<uint8_t>> frames = {EthernetFrame(1, 2, 0x0806, 64)};
  return frames;
}

MainWindowTest::MainWindowTest() : application_(QtTestApplication()) {
  // A first start: no settings of earlier tests in this process.
  zv::settings::DeleteKey(kZelvoranKey);
  // The shared layout record is reset to a zeroed record, not read from the store.
  WindowLayout() = ZV_WINDOW_LAYOUT{};
}

MainWindowTest::~MainWindowTest() {
  // The form is destroyed before the driver is reset, so it does not outlive the driver it
  // captured from.
  form_.reset();
  ProcessEvents();
  zv::driver::ResetDriverForTesting();
  // Clearing the variable lets the next test's StartProgram write the default driver file again.
  unsetenv("ZELVORAN_DRIVER");
}

void MainWindowTest::UseDriverFile(const std::string& extraAdapters, bool withAdapters) {
  // Driver mode 0 and the fixture's driverSettings_ text come before any adapter definitions.
  std::string text = "driver-mode 0\n" + driverSettings_;
  if (withAdapters) {
    text += "adapter emu0\n  description \"Emulated Adapter Zero\"\n  permanent-address 02:5a:56:00:00:01\n"
            "  current-address 02:5a:56:00:00:01\n";
    // Each frame becomes an indented "frame" line under its adapter, in the order that the tests
    // expect it to be listed.
    for (const auto& frame : AdapterZeroFrames()) text += HexLine(frame);
    text += "adapter emu1\n  description \"Emulated Adapter One\"\n  permanent-address 02:5a:56:00:00:02\n"
            "  current-address 02:5a:56:00:00:02\n";
    for (const auto& frame : AdapterOneFrames()) text += HexLine(frame);
  }
  // Extra adapters are appended after emu0 and emu1, so they take the next rows in the dialog.
  text += extraAdapters;
  const std::string path = ScratchPath("driver.conf");
  WriteText(path, text);
  // The driver is named as "emulated:" followed by the file path, and any earlier value is
  // overwritten.
  setenv("ZELVORAN_DRIVER", ("emulated:" + path).c_str(), 1);
  // The reset makes the next driver use read the new file.
  zv::driver::ResetDriverForTesting();
}

std::function<void(QWidget*)> TickAdapters(std::vector<int> rows) {
  return [rows](QWidget* dialog) {
    auto* list = dialog->findChild<QTreeWidget*>("ZVAdapterListView");
    ASSERT_NE(list, nullptr);
    // Rows are ticked in the order given, then OK is pressed. An empty list accepts the dialog
    // with nothing chosen.
    for (int row : rows) list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    dialog->findChild<QAbstractButton*>("OkBitBtn")->click();
  };
}

void MainWindowTest::StartProgram(std::function<void(QWidget* dialog)> choose) {
  // The default file is written only if the test has not already set up its own driver with
  // UseDriverFile.
  if (std::getenv("ZELVORAN_DRIVER") == nullptr) UseDriverFile();
  // The adapter dialog appears while the form starts up, so its handler must be armed before
  // construction. With no chooser given, only row 0 (emu0) is ticked.
  OnNextModalDialog("TZVSelectAdapterForm", choose ? choose : TickAdapters({0}));
  form_ = std::make_unique<TZelvoranMainForm>();
  ASSERT_TRUE(form_->StartedUp());
  form_->show();
  ProcessEvents(20);
}

void MainWindowTest::EndProgram() {
  // While `discard` lives, every unsaved-packets query is answered with Discard, so closing cannot
  // be held up.
  EveryModalDialog discard("UnsavedPacketsQuery", [](QWidget* dialog) {
    qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Discard)->click();
  });
  form_->close();
  form_.reset();
  ProcessEvents();
}

void MainWindowTest::Press(const char* buttonName) {
  auto* button = Find<QToolButton>(form_.get(), buttonName);
  // A click on a disabled button would do nothing, so the assertion turns that into a named
  // failure.
  ASSERT_TRUE(button->isEnabled()) << buttonName;
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
}

bool MainWindowTest::WaitFor(const std::function<bool()>& done, int milliseconds) {
  // The condition is checked every 20 ms until the time runs out.
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (done()) return true;
    ProcessEvents(20);
  }
  // A last check after the loop counts a condition met during the final step. With 0 milliseconds,
  // this is the only check.
  return done();
}

QTableView* MainWindowTest::GridOf(TZVDataAnalystForm* window) {
  // findChild returns null if the window has no grid with this name.
  return window->findChild<QTableView*>("DataStringGrid");
}

}  // namespace zv::test

/*
 * Shared ground for the analysis-window tests: a fake main window that records what windows report
 * to it, a once-per-process engine start over the probe decoder, builders for frames and packets,
 * and a fixture that hosts windows in a multiple-document area. A test opens a window, feeds it
 * packets through Deliver or a file, then runs RunIntake until the window's queue and any file
 * load are finished, and only then reads grid cells.
 */
#include "tests/analysis/analysis_fixture.h"

#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/packets/memory_limit.h"
#include "engine/packets/packet.h"
#include "engine/startup/engine_startup.h"
#include "tests/gui_support/gui_test_helpers.h"
#include "tests/gui_support/qt_test_application.h"
#include "widgets/window_layout.h"

namespace zv::test {

// Every window created while this fake exists reaches it as the main window, starting from the
// default memory limit.
FakeShell::FakeShell() {
  memory_.Limit = kDefaultMemoryLimit;
  SetMainWindowServices(this);
}

// Unregisters so that no window outliving the test can reach a destroyed fake.
FakeShell::~FakeShell() { SetMainWindowServices(nullptr); }

void StartProbeEngine() {
  // The static initialiser runs the start-up only on the first call; later calls just re-check its
  // result. The load status is ignored, so the PAYLOAD lookup below is what shows whether the
  // probe decoder arrived.
  static bool started = [] {
    if (PsInitialize() != PS_SUCCESS) return false;
    PsLoadProtocolAnalyst(ZV_PROBE_DECODER_PATH);
    PsBindProtocols();
    PsBuildProtocolTree();
    return true;
  }();
  ASSERT_TRUE(started);
  ASSERT_NE(FindProtocolHandle("PAYLOAD"), nullptr);
}

// The lookup status is ignored; callers test the handle for nullptr instead.
PROTOCOL_HANDLE FindProtocolHandle(const char* name) {
  PROTOCOL_HANDLE handle = nullptr;
  PsFindProtocol(&handle, name);
  return handle;
}

// Example: ProbeFrame(0xBEEF, 20, 1) gives 02:00:00:00:00:01, 02:00:00:00:01:01, bytes 0xBE 0xEF,
// then payload bytes 15 to 20 (seed plus index). Payload values wrap modulo 256.
std::vector<uint8_t> ProbeFrame(unsigned type, size_t length, uint8_t seed) {
  std::vector<uint8_t> frame(length, 0);
  const uint8_t header[14] = {2, 0, 0, 0, 0, seed, 2, 0, 0, 0, 1, seed, static_cast<uint8_t>(type >> 8),
                              static_cast<uint8_t>(type)};
  // A frame shorter than 14 bytes receives only that many header bytes, which is how runts are
  // built.
  std::memcpy(frame.data(), header, std::min(length, sizeof header));
  for (size_t i = sizeof header; i < length; ++i) frame[i] = static_cast<uint8_t>(seed + i);
  return frame;
}

// Lays out the capture header followed by the frame bytes in one buffer and hands it to
// PsCreatePacket. The fixed capture words make byte-for-byte record comparisons cover every header
// field.
ZV_CATPURE_DATA_PACKET* MakePacket(const std::vector<uint8_t>& frame, uint64_t fileTime,
                                   ZV_ADAPTER_OPEN_BLOCK* adapter, DWORD medium) {
  std::vector<uint8_t> buffer(sizeof(ZV_CAPTURE_HEADER) + frame.size());
  ZV_CAPTURE_HEADER header{};
  // FILETIME keeps the 64-bit time as a low and a high DWORD.
  header.TimeStamp = FILETIME{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  header.CaptureWord1 = 0x11;
  header.CaptureWord2 = 0x22;
  header.MediumType = medium;
  header.CapturedLength = static_cast<DWORD>(frame.size());
  std::memcpy(buffer.data(), &header, sizeof header);
  // memcpy is not given the data pointer of an empty vector.
  if (!frame.empty()) std::memcpy(buffer.data() + sizeof header, frame.data(), frame.size());
  return PsCreatePacket(adapter, buffer.data(), buffer.size());
}

AnalysisWindowTest::AnalysisWindowTest() : application_(QtTestApplication()) {
  StartProbeEngine();
  // Each test starts from the default layout with the packet window maximised.
  WindowLayout() = ZV_WINDOW_LAYOUT{};
  WindowLayout().IsPktWndMax = 1;
  area_.resize(1000, 800);
  area_.show();
}

AnalysisWindowTest::~AnalysisWindowTest() {
  // Runs before any member is destroyed, so windows close while the area and the fake shell still
  // exist.
  for (QMdiSubWindow* child : area_.subWindowList()) delete child;
}

TZVDataAnalystForm* AnalysisWindowTest::OpenWindow() {
  auto* window = new TZVDataAnalystForm;
  QMdiSubWindow* child = area_.addSubWindow(window);
  // Closing the subwindow, as tests do through parentWidget()->close(), also frees the form.
  child->setAttribute(Qt::WA_DeleteOnClose);
  window->ApplyWindowSettings(child);
  ProcessEvents();
  return window;
}

void AnalysisWindowTest::Deliver(TZVDataAnalystForm* window, const std::vector<std::vector<uint8_t>>& frames) {
  for (const std::vector<uint8_t>& frame : frames) {
    ZV_CATPURE_DATA_PACKET* packet = MakePacket(frame);
    window->OnCapturedPacket(packet);
    // MakePacket's count of 1 stands for the capture thread; the window is expected to hold its
    // own reference.
    PsDereferencePacket(packet);  // the capture thread's own reference
  }
  RunIntake(window);
}

void AnalysisWindowTest::RunIntake(TZVDataAnalystForm* window) {
  // Runs the timer at least once even when nothing is queued.
  do {
    window->ProcessTimerTimer();
  } while (window->QueuedPackets() > 0 || window->IsLoading());
  ProcessEvents();
}

void AnalysisWindowTest::PressKey(QWidget* focus, int key, Qt::KeyboardModifiers modifiers) {
  area_.activateWindow();  // back from a dialog
  EXPECT_TRUE(QTest::qWaitForWindowActive(&area_));
  focus->setFocus();
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
  ProcessEvents();
}

QString AnalysisWindowTest::Cell(TZVDataAnalystForm* window, int row, int column) {
  auto* grid = window->findChild<QTableView*>("DataStringGrid");
  // Reads the display text of the model cell, not a rendered pixel.
  return grid->model()->index(row, column).data().toString();
}

}  // namespace zv::test

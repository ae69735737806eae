// An analysis window in a multiple-document area, as the main window shows it, over the
// probe decoder (see plugins/probe_decoder.cpp), with a stand-in for the main window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "analysis/zv_data_analyst_form.h"
#include "widgets/shell_services.h"

namespace zv::test {

// What an analysis window reaches of the main window, recorded.
class FakeShell : public ShellServices {
 public:
  FakeShell();
  ~FakeShell();
  MemoryAccount& Memory() override { return memory_; }
  void RefreshMemoryText() override { ++memoryRefreshes; }
  void ShowPacketCount(int count) override { shownPacketCount = count; }
  void ShowDroppedFrames(const CaptureDropCounts& drops) override { shownDrops.push_back(drops); }
  void ShowPaused(bool paused) override { shownPaused = paused; }
  // The memory dialog, answered with limitFromDialog when it is not zero.
  void EditMemoryLimit() override {
    ++memoryDialogs;
    if (limitFromDialog != 0) memory_.Limit = limitFromDialog;
  }
  void SetMemoryLimit(uint64_t bytes) override { memory_.Limit = static_cast<DWORD>(bytes); }
  void CaptureWindowDestroyed(TZVDataAnalystForm* window) override { destroyedCaptureWindows.push_back(window); }

  MemoryAccount memory_;
  int memoryRefreshes = 0;
  int shownPacketCount = -1;
  std::vector<CaptureDropCounts> shownDrops;
  bool shownPaused = false;
  int memoryDialogs = 0;
  DWORD limitFromDialog = 0;
  std::vector<TZVDataAnalystForm*> destroyedCaptureWindows;
};

// The engine with the probe decoder as its only decoder (once per process).
void StartProbeEngine();
PROTOCOL_HANDLE FindProtocolHandle(const char* name);

constexpr unsigned kPlainType = 0x0800;
constexpr unsigned kPayloadType = 0xBEEF;
constexpr unsigned kUnsummarisableType = 0xDEAD;
// 2024-05-06 07:08:09.123 UTC as a FILETIME.
constexpr uint64_t kSampleTime = 133594528891230000ULL;

// A frame: destination 02:00:00:00:00:<seed>, source 02:00:00:00:01:<seed>, the type,
// then payload bytes counting up from the seed, `length` bytes in all.
std::vector<uint8_t> ProbeFrame(unsigned type, size_t length, uint8_t seed = 1);
// A packet (reference count 1) holding the frame.
ZV_CATPURE_DATA_PACKET* MakePacket(const std::vector<uint8_t>& frame, uint64_t fileTime = kSampleTime,
                                   ZV_ADAPTER_OPEN_BLOCK* adapter = nullptr, DWORD medium = ZV_MEDIUM_802_3);

class AnalysisWindowTest : public testing::Test {
 protected:
  AnalysisWindowTest();
  ~AnalysisWindowTest() override;

  // A new window in the area, its settings applied as the main window does.
  TZVDataAnalystForm* OpenWindow();
  // Hands packets to the window as the capture thread does, then runs its intake timer
  // until everything queued (or the file being read) is processed.
  void Deliver(TZVDataAnalystForm* window, const std::vector<std::vector<uint8_t>>& frames);
  void RunIntake(TZVDataAnalystForm* window);
  // A key pressed as the user does: in the active window, with the focus in that control.
  void PressKey(QWidget* focus, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The displayed text of a grid cell.
  QString Cell(TZVDataAnalystForm* window, int row, int column);

  QApplication& application_;
  FakeShell shell_;
  QMdiArea area_;
};

}  // namespace zv::test

// What an analysis window asks of the main window: the memory the windows keep packets
// in, the status bar panels (packet count, dropped frames), and the end of a live capture. Reachable only while the main
// window exists (from its creation to the end of its destruction).
#pragma once

#include <cstdint>

#include "engine/capture/drop_counts.h"
#include "sdk/zvsdk.h"

class TZVDataAnalystForm;

// Bytes of packets the analysis windows keep, against the user's limit. Counted in 64
// bits: the limit may be close to 4 GiB and the last packet kept may pass it.
struct MemoryAccount {
  uint64_t Used = 0;
  DWORD Limit = 0;

  bool LimitReached() const { return Used >= Limit; }
  void Add(uint64_t bytes) { Used += bytes; }
  // Gives bytes back; never below zero.
  void GiveBack(uint64_t bytes) { Used -= bytes <= Used ? bytes : Used; }
};

class ShellServices {
 public:
  virtual MemoryAccount& Memory() = 0;
  // "Memory(KB): used/limit" in the status bar.
  virtual void RefreshMemoryText() = 0;
  // The packet count panel of the status bar.
  virtual void ShowPacketCount(int count) = 0;
  // The frames lost so far by the live capture (shown once any were lost).
  virtual void ShowDroppedFrames(const CaptureDropCounts& drops) = 0;
  // "paused" in the status bar while the window feeding it is paused.
  virtual void ShowPaused(bool paused) = 0;
  // The memory limit dialog, as the status bar's button opens it.
  virtual void EditMemoryLimit() = 0;
  // A new limit, stored in the settings and shown (raised to the smallest limit, cut to
  // the largest the dialog offers).
  virtual void SetMemoryLimit(uint64_t bytes) = 0;
  // A live capture window is being destroyed: capture has ended.
  virtual void CaptureWindowDestroyed(TZVDataAnalystForm* window) = 0;

 protected:
  ~ShellServices() = default;
};

// The main window's services while it exists, else null.
ShellServices* MainWindowServices();
void SetMainWindowServices(ShellServices* services);

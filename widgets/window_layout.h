// The window-layout record: where the main window and the analysis window were and how
// the analysis window's panes were laid out. Read at start-up, written at exit, each
// field as a 32-bit value of its own name under ...\Zelvoran\settings.
#pragma once

#include "sdk/zvsdk.h"

// Pane shares are counted in thousandths of their splitter.
inline constexpr DWORD kWholeShare = 1000;

struct ZV_WINDOW_LAYOUT {
  DWORD IsAppMax;
  DWORD AppWnd_Left;
  DWORD AppWnd_Top;
  DWORD AppWnd_Width;
  DWORD AppWnd_Height;
  DWORD IsPktWndMax;
  DWORD PktWnd_Left;
  DWORD PktWnd_Top;
  DWORD PktWnd_Width;
  DWORD PktWnd_Height;
  DWORD PktViewMode;  // 0 top-down, 1 tree left, 2 tree right
  DWORD PktListWnd_Width;
  DWORD PktListWnd_Height;
  DWORD PktHexWnd_Width;
  DWORD PktHexWnd_Height;
  DWORD PktDecodeWnd_Width;
  DWORD PktDecodeWnd_Height;
  // The same panes as shares of their splitter in thousandths (0: not stored), so that
  // sizes kept from a small window fit a larger one; preferred to the pixel sizes.
  DWORD PktListWnd_Share;
  DWORD PktHexWnd_Share;
  DWORD PktDecodeWnd_Share;
};

// The process-wide record, zeroed until read.
ZV_WINDOW_LAYOUT& WindowLayout();

// Sets the defaults (both windows maximised, everything else 0), then reads every value
// the store holds. The key is not created here. A stored maximised state reads as 0 or
// 1, a view mode above 2 as 0, and a pane share of the whole splitter or more as 0.
void ReadWindowSettings(ZV_WINDOW_LAYOUT& layout);
// Creates the key when missing and writes every field; nothing when that fails.
void WriteWindowSettings(const ZV_WINDOW_LAYOUT& layout);

// The status area of the connection windows: what the capture of monitored traffic lost,
// so that no loss goes unseen. The counts are the driver's, for all monitored traffic since
// the program started: a frame the kernel had no room for cannot be told to which
// application it belonged.
#pragma once

#include <QStatusBar>

#include "sdk/zvsdk.h"

class QLabel;

class ConnectionDropsBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit ConnectionDropsBar(QWidget* parent = nullptr);

  // Shows the counts; nothing while both are 0.
  void ShowDrops(DWORD kernelDropped, DWORD driverDropped);
  // Asks the driver (PsGetConnectionPacketsLost) and shows its answer; a failed request
  // keeps what is shown.
  void Refresh();
  QString DropsText() const;

 private:
  QLabel* DroppedPanel = nullptr;
};

// "Dropped: N by kernel, N by driver" with grouped numbers; empty when both are 0.
QString ConnectionDropsText(DWORD kernelDropped, DWORD driverDropped);

/*
 * Shows the driver's counts of lost monitored traffic in a status bar label: Refresh asks the
 * driver, and ShowDrops formats the counts and sets the text.
 */
#include "monitor/connection_drops_bar.h"

#include <QLabel>

#include "engine/connections/connection_control.h"
#include "engine/core/number_format.h"

QString ConnectionDropsText(DWORD kernelDropped, DWORD driverDropped) {
  // Both counts at zero give an empty text, so the panel stays blank until something is lost.
  if (kernelDropped == 0 && driverDropped == 0) return {};
  return QString("Dropped: %1 by kernel, %2 by driver")
      .arg(QString::fromStdString(FormatGroupedNumber(kernelDropped)),
           QString::fromStdString(FormatGroupedNumber(driverDropped)));
}

ConnectionDropsBar::ConnectionDropsBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("StatusBar");
  setSizeGripEnabled(false);
  DroppedPanel = new QLabel(this);
  DroppedPanel->setObjectName("DroppedPanel");
  DroppedPanel->setToolTip("Monitored traffic lost since the program started, for all applications: frames the "
                           "kernel had no room for, packets the driver had no room for");
  addPermanentWidget(DroppedPanel);
}

void ConnectionDropsBar::ShowDrops(DWORD kernelDropped, DWORD driverDropped) {
  QString text = ConnectionDropsText(kernelDropped, driverDropped);
  // Comparing first skips setText when the counts give the same text as before.
  if (text != DroppedPanel->text()) DroppedPanel->setText(text);
}

void ConnectionDropsBar::Refresh() {
  DWORD kernelDropped = 0;
  DWORD driverDropped = 0;
  // On failure the zeroed counts are not shown, so the previous text remains.
  if (PsGetConnectionPacketsLost(&kernelDropped, &driverDropped) == PS_SUCCESS) ShowDrops(kernelDropped, driverDropped);
}

QString ConnectionDropsBar::DropsText() const { return DroppedPanel->text(); }

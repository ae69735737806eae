/*
 * Re-centres the dialog's whole frame on its screen's available area each time it is shown.
 */
#include "widgets/centred_dialog.h"

#include <QScreen>

CentredDialog::CentredDialog(QWidget* parent) : QDialog(parent) {}

void CentredDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QScreen* screen = this->screen();
  if (screen == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

// The hardware address field of the address entry dialog: always the 17 characters
// "XX:XX:XX:XX:XX:XX". A hexadecimal digit typed goes over the character at the caret
// (a caret on a colon moves past it first) in upper case and the caret moves on; every
// other key that would change the text does nothing, and nothing can be pasted or dropped.
#pragma once

#include <QLineEdit>
#include <array>

#include "sdk/zvsdk.h"

class HardwareAddressEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Starts at "00:00:00:00:00:00" with the caret in front.
  explicit HardwareAddressEdit(QWidget* parent = nullptr);

  // The six bytes of the pairs at 0, 3, 6, 9, 12 and 15; a character that is not a
  // hexadecimal digit counts as 0.
  std::array<BYTE, 6> Address() const;
  void SetAddress(const BYTE* address);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void TypeDigit(QChar digit);
};

/*
 * Implements the fixed-width hardware address field. Editing never changes the text's length: a
 * typed hex digit only overwrites one character through TypeDigit. Every other text-changing key,
 * input-method text, the middle-button paste, the context menu and drops are refused. Address
 * reads the six pairs back from the text, and SetAddress replaces the whole text with what
 * FormatHardwareAddress gives.
 */
#include "options/hardware_address_edit.h"

#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/addressbook/address_book.h"

namespace {

constexpr int kTextLength = 17;
constexpr int kLastPosition = kTextLength - 1;
constexpr int kPairStride = 3;  // two digits and a colon

bool IsHexDigit(QChar c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(QChar c) {
  if (c >= '0' && c <= '9') return c.unicode() - '0';
  if (c >= 'A' && c <= 'F') return c.unicode() - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c.unicode() - 'a' + 10;
  return 0;
}

// Colons sit at 2, 5, 8, 11 and 14, the third slot of each pair; e.g. 14 % 3 == 2.
bool IsColonPosition(int position) { return position % kPairStride == 2; }

// Keys that only move the caret or the focus, or copy.
bool LeavesTextAlone(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Tab: case Qt::Key_Backtab:
      return true;
    default:
      return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll);
  }
}

}  // namespace

HardwareAddressEdit::HardwareAddressEdit(QWidget* parent) : QLineEdit(parent) {
  setFont(QFont("Courier New"));
  setMaxLength(kTextLength);
  setText("00:00:00:00:00:00");
  setCursorPosition(0);
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
}

std::array<BYTE, 6> HardwareAddressEdit::Address() const {
  std::array<BYTE, 6> address{};
  const QString value = text();
  for (int i = 0; i < 6; ++i) {
    int position = i * kPairStride;
    // A text shorter than 17 characters reads the missing digits as 0, so six bytes always come
    // back; e.g. "0A" gives high 0 and low 10, which makes 0x0A.
    int high = position < value.size() ? HexValue(value[position]) : 0;
    int low = position + 1 < value.size() ? HexValue(value[position + 1]) : 0;
    address[i] = static_cast<BYTE>(high << 4 | low);
  }
  return address;
}

void HardwareAddressEdit::SetAddress(const BYTE* address) {
  setText(QString::fromStdString(FormatHardwareAddress(address)));
  setCursorPosition(0);
}

void HardwareAddressEdit::TypeDigit(QChar digit) {
  int position = cursorPosition();
  // A caret just before a colon skips it; e.g. at 2 the digit lands on 3, the first digit of the
  // second pair.
  if (IsColonPosition(position)) ++position;
  // A caret at the end, 17, also counts as a colon position (17 % 3 == 2) and moves to 18. That is
  // past kLastPosition, so typing there does nothing.
  if (position > kLastPosition) return;
  QString value = text();
  value[position] = digit.toUpper();
  setText(value);
  setCursorPosition(position + 1);
}

void HardwareAddressEdit::keyPressEvent(QKeyEvent* event) {
  if (LeavesTextAlone(event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QString typed = event->text();
  // Ctrl, Alt and Meta chords such as paste or cut end up swallowed, because every key that
  // reaches here is accepted whether or not it types.
  bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  if (plain && typed.size() == 1 && IsHexDigit(typed[0])) TypeDigit(typed[0]);
  event->accept();
}

// Ignoring the event keeps composed input-method text out of the field.
void HardwareAddressEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

// The middle button pastes the X selection; it is kept away from the text.
void HardwareAddressEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mousePressEvent(event);
}

void HardwareAddressEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mouseReleaseEvent(event);
}

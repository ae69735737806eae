// Engine values as the windows show them: COLORREF colours (0x00BBGGRR, red in the low
// byte) and the fixed-size, zero-terminated texts of decoder records.
#pragma once

#include <QColor>
#include <QString>
#include <cstring>

#include "sdk/zvsdk.h"

inline QColor ColorFromColorref(DWORD colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// The text up to its terminating zero or the end of its field, whichever comes first;
// invalid UTF-8 sequences are replaced.
template <size_t N>
QString FieldText(const char (&text)[N]) {
  return QString::fromUtf8(text, static_cast<qsizetype>(strnlen(text, N)));
}

#include "sdk/common_format.h"

#include <algorithm>
#include <cstring>

namespace zv::decoder {

namespace {

constexpr int kMaxWidth = 4096;

// Characters go to buffer[0..size - 1) and whatever does not fit is only counted, as
// vsnprintf does; Finish ends the text with its NUL.
class BoundedOutput {
 public:
  BoundedOutput(char* buffer, size_t size) : next_(buffer), end_(buffer + size - 1) {}

  void Put(char c) {
    if (next_ < end_) *next_++ = c;
    ++length_;
  }
  void Put(const char* text, size_t count) {
    size_t stored = std::min(count, static_cast<size_t>(end_ - next_));
    std::memcpy(next_, text, stored);
    next_ += stored;
    length_ += count;
  }
  void Repeat(char c, size_t count) {
    size_t stored = std::min(count, static_cast<size_t>(end_ - next_));
    std::memset(next_, c, stored);
    next_ += stored;
    length_ += count;
  }
  size_t Finish() {
    *next_ = '\0';
    return length_;
  }

 private:
  char* next_;
  char* end_;
  size_t length_ = 0;
};

struct Conversion {
  bool leftAligned = false;
  bool zeroPadded = false;
  size_t width = 0;
  char kind = 0;
};

// Reads the flags, width and conversion character after a '%'; the position after the
// conversion, or null when the conversion is not one handled here.
const char* ParseConversion(const char* position, Conversion& conversion) {
  for (;; ++position) {
    if (*position == '-') conversion.leftAligned = true;
    else if (*position == '0') conversion.zeroPadded = true;
    else break;
  }
  for (; *position >= '0' && *position <= '9'; ++position) {
    conversion.width = conversion.width * 10 + static_cast<size_t>(*position - '0');
    if (conversion.width > kMaxWidth) return nullptr;
  }
  switch (*position) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    case 's': conversion.kind = *position; return position + 1;
    default: return nullptr;
  }
}

// The digits of value in base 10 or 16, written backwards from bufferEnd.
char* Digits(unsigned value, char kind, char* bufferEnd) {
  char* digits = bufferEnd;
  if (kind == 'x' || kind == 'X') {
    const char* alphabet = kind == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    do {
      *--digits = alphabet[value & 0xF];
      value >>= 4;
    } while (value != 0);
  } else {
    do {
      *--digits = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }
  return digits;
}

void PutPadded(BoundedOutput& output, const Conversion& conversion, const char* text, size_t length) {
  size_t padding = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.leftAligned) output.Repeat(' ', padding);
  output.Put(text, length);
  if (conversion.leftAligned) output.Repeat(' ', padding);
}

void PutNumber(BoundedOutput& output, const Conversion& conversion, va_list* arguments) {
  bool negative = false;
  unsigned magnitude;
  if (conversion.kind == 'd' || conversion.kind == 'i') {
    int value = va_arg(*arguments, int);
    negative = value < 0;
    magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  } else {
    magnitude = va_arg(*arguments, unsigned);
  }
  char buffer[12];
  char* end = buffer + sizeof buffer;
  char* digits = Digits(magnitude, conversion.kind, end);
  size_t length = static_cast<size_t>(end - digits) + (negative ? 1 : 0);
  size_t padding = conversion.width > length ? conversion.width - length : 0;
  if (conversion.leftAligned || !conversion.zeroPadded) {
    if (negative) *--digits = '-';
    PutPadded(output, conversion, digits, length);
    return;
  }
  if (negative) output.Put('-');
  output.Repeat('0', padding);
  output.Put(digits, static_cast<size_t>(end - digits));
}

// Formats one conversion; false for a null %s argument.
bool PutConversion(BoundedOutput& output, const Conversion& conversion, va_list* arguments) {
  if (conversion.kind == 's') {
    const char* text = va_arg(*arguments, const char*);
    if (text == nullptr) return false;
    PutPadded(output, conversion, text, std::strlen(text));
  } else if (conversion.kind == 'c') {
    char c = static_cast<char>(static_cast<unsigned char>(va_arg(*arguments, int)));
    PutPadded(output, conversion, &c, 1);
  } else {
    PutNumber(output, conversion, arguments);
  }
  return true;
}

}  // namespace

bool FormatCommonConversions(char* buffer, size_t size, const char* format, va_list arguments, size_t* fullLength) {
  va_list own;  // the caller's list stays untouched, ready for vsnprintf
  va_copy(own, arguments);
  BoundedOutput output(buffer, size);
  bool handled = true;
  for (const char* position = format; handled;) {
    const char* percent = std::strchr(position, '%');
    if (percent == nullptr) {
      output.Put(position, std::strlen(position));
      break;
    }
    output.Put(position, static_cast<size_t>(percent - position));
    if (percent[1] == '%') {
      output.Put('%');
      position = percent + 2;
      continue;
    }
    Conversion conversion;
    position = ParseConversion(percent + 1, conversion);
    handled = position != nullptr && PutConversion(output, conversion, &own);
  }
  va_end(own);
  *fullLength = output.Finish();
  return handled;
}

}  // namespace zv::decoder

#include "sdk/common_format.h"

#include <cstring>

namespace zv::decoder {

namespace {

constexpr size_t kMaxWidth = 4096;

// Characters go to buffer[0..size - 1) and those that do not fit are only counted, as
// vsnprintf does; Finish ends the text with its NUL. The texts are short, so characters
// are copied one by one as the format is walked, without a pass to measure them first;
// the copying loops keep the write position in a local so that it stays in a register.
class BoundedOutput {
 public:
  BoundedOutput(char* buffer, size_t size) : start_(buffer), next_(buffer), end_(buffer + size - 1) {}

  // Copies text up to its NUL or the first `stop` character; returns where it stopped.
  const char* PutUntil(const char* text, char stop) {
    char* next = next_;
    for (char c; (c = *text) != '\0' && c != stop; ++text) {
      if (next == end_) {
        next_ = next;
        return CountUntil(text, stop);
      }
      *next++ = c;
    }
    next_ = next;
    return text;
  }
  // Numbers and paddings: a few characters, copied in a loop rather than by a call to
  // memcpy or memset (the early exit keeps the compiler from making it one).
  void Put(const char* text, size_t count) {
    char* next = next_;
    for (size_t i = 0; i < count; ++i) {
      if (next == end_) {
        dropped_ += count - i;
        break;
      }
      *next++ = text[i];
    }
    next_ = next;
  }
  void Put(char c) { Put(&c, 1); }
  void Repeat(char c, size_t count) {
    char* next = next_;
    for (size_t i = 0; i < count; ++i) {
      if (next == end_) {
        dropped_ += count - i;
        break;
      }
      *next++ = c;
    }
    next_ = next;
  }
  size_t Finish() {
    *next_ = '\0';
    return static_cast<size_t>(next_ - start_) + dropped_;
  }

 private:
  const char* CountUntil(const char* text, char stop) {
    for (char c; (c = *text) != '\0' && c != stop; ++text) ++dropped_;
    return text;
  }

  char* start_;
  char* next_;
  char* end_;
  size_t dropped_ = 0;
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
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    for (; value >= 100; value /= 100) {  // two digits per division
      digits -= 2;
      std::memcpy(digits, kPairs + 2 * (value % 100), 2);
    }
    if (value >= 10) {
      digits -= 2;
      std::memcpy(digits, kPairs + 2 * value, 2);
    } else {
      *--digits = static_cast<char>('0' + value);
    }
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
    if (conversion.width == 0) output.PutUntil(text, '\0');
    else PutPadded(output, conversion, text, std::strlen(text));
  } else if (conversion.kind == 'c') {
    char c = static_cast<char>(static_cast<unsigned char>(va_arg(*arguments, int)));
    PutPadded(output, conversion, &c, 1);
  } else {
    PutNumber(output, conversion, arguments);
  }
  return true;
}

// The rest of a format from its first '%' on; false at a conversion not handled here.
bool FormatConversions(BoundedOutput& output, const char* position, va_list* arguments) {
  for (; *position != '\0'; position = output.PutUntil(position, '%')) {
    if (position[1] == '%') {
      output.Put('%');
      position += 2;
      continue;
    }
    Conversion conversion;
    position = ParseConversion(position + 1, conversion);
    if (position == nullptr || !PutConversion(output, conversion, arguments)) return false;
  }
  return true;
}

}  // namespace

bool FormatCommonConversions(char* buffer, size_t size, const char* format, va_list arguments, size_t* fullLength) {
  BoundedOutput output(buffer, size);
  const char* position = output.PutUntil(format, '%');
  bool handled = true;
  if (*position != '\0') {
    // The arguments are copied only here: a format without conversions never reads them,
    // and one with a plain prefix has written it by now, which gives va_start's stores
    // time to reach the cache before the copy reads them back.
    va_list own;  // the caller's list stays untouched, ready for vsnprintf
    va_copy(own, arguments);
    handled = FormatConversions(output, position, &own);
    va_end(own);
  }
  *fullLength = output.Finish();
  return handled;
}

}  // namespace zv::decoder

/*
 * Inserts a comma between every group of three decimal digits of an unsigned 64-bit value.
 */
#include "engine/core/number_format.h"

std::string FormatGroupedNumber(uint64_t value) {
  std::string digits = std::to_string(value);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma precedes digit i when the digits left from i form whole groups of three. For "1234",
    // that places one comma before index 1.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

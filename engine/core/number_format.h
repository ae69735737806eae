// Number texts shared by the displays.
#pragma once

#include <cstdint>
#include <string>

// Decimal digits with "," before every group of three from the right: 1234567 -> "1,234,567".
std::string FormatGroupedNumber(uint64_t value);

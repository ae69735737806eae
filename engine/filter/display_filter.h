// Display filters: a filter text compiled once into a program, then tested against each
// packet by a FilterMatcher (see docs/display-filters.md for the language).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/filter/filter_program.h"

struct FilterError {
  size_t position = 0;  // byte offset in the filter text where the problem was found
  std::string message;  // "expected ..., found ..." or what is wrong
};

// "character N: message", N counted from 1.
std::string FilterErrorText(const FilterError& error);

// PS_SUCCESS with the program; PS_INVALID_PARAMETER with the error filled for a filter
// that does not compile (an empty filter included). Field names are looked up among the
// keys of the protocols registered now.
int CompileDisplayFilter(std::string_view text, std::unique_ptr<FilterProgram>* program, FilterError* error);

// What one field or protocol name stands for, as a filter would read it (field exports
// name their columns so). PS_INVALID_PARAMETER with the error filled for a name that is
// not one.
int ResolveFilterField(std::string_view name, FilterField* field, FilterError* error);

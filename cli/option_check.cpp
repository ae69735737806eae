/*
 * Walks a command's arguments in order and looks up each argument that starts with a dash in a
 * list of options ended by a null name. When an option takes a value, the next argument is skipped
 * as that value, so a value that begins with a dash is never checked as an option. Help requests
 * are found by a separate scan that takes no option list.
 */
#include "cli/option_check.h"

#include <cstdio>

#include "engine/files/capture_file_reader.h"

namespace {

const CommandOption* FindOption(const std::string& argument, const CommandOption* options) {
  // A null list pointer counts as an empty list, so every dash argument is then unknown.
  for (const CommandOption* option = options; option != nullptr && option->name != nullptr; ++option) {
    if (argument == option->name) return option;
  }
  return nullptr;
}

}  // namespace

bool CheckOptions(const std::string& command, const Arguments& arguments, const CommandOption* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!argument.starts_with("-") || argument == kStandardInputName) continue;  // "-": standard input
    const CommandOption* option = FindOption(argument, options);
    if (option == nullptr) {
      std::fprintf(stderr, "zvcli %s: unknown option '%s' (see zvcli %s --help)\n", command.c_str(),
                   argument.c_str(), command.c_str());
      return false;
    }
    if (!option->takesValue) continue;
    // The pre-increment consumes the value. For example, "-p -x" with -p taking a value accepts
    // "-x" as that value without looking it up.
    if (++i == arguments.size()) {
      std::fprintf(stderr, "zvcli %s: option '%s' needs a value (see zvcli %s --help)\n", command.c_str(),
                   argument.c_str(), command.c_str());
      return false;
    }
  }
  return true;
}

bool AsksForHelp(const Arguments& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

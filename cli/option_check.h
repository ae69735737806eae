// Checking a command's arguments against the options it knows before the command reads
// them, so that a mistyped option is named ("--cvs") instead of answered with the usage.
#pragma once

#include <string>

#include "cli/commands.h"

struct CommandOption {
  const char* name;  // "-p", "--csv"; null ends a list
  bool takesValue;
};

// True when every argument starting with "-" is an option of the list, each with its
// value when it takes one; otherwise prints "zvcli COMMAND: ..." naming the argument to
// stderr and returns false. options may be null (a command without options).
bool CheckOptions(const std::string& command, const Arguments& arguments, const CommandOption* options);

// True when the arguments ask for the command's help ("--help" or "-h" anywhere).
bool AsksForHelp(const Arguments& arguments);

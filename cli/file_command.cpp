/*
 * Runs the shared start of the file commands in order and stops at the first failing step,
 * returning that step's exit code.
 */
#include "cli/file_command.h"

#include <cstdio>

#include "cli/capture_input.h"
#include "cli/cli_engine.h"
#include "cli/exit_codes.h"
#include "sdk/zvsdk.h"

int StartFileCommand(const Arguments& givenArguments, const char* usage, const FileCommandParser& parse,
                     FileCommandInput* input) {
  Arguments arguments = givenArguments;
  std::string path;
  // The profile and filter options are removed from a copy first, so the parser sees only the
  // command's own arguments. An empty path from the parser counts as a usage error.
  if (!input->profile.Take(arguments) || !input->filters.Take(arguments) || (path = parse(arguments)).empty()) {
    std::fprintf(stderr, "zvcli: usage: %s %s %s\n", usage, ProfileOption::kUsage, FilterOptions::kUsage);
    return kExitUsage;
  }
  int exitCode = OpenInputCapture(path, &input->reader);
  if (exitCode != kExitOk) return exitCode;
  if (StartCommandLineEngine() != PS_SUCCESS) return kExitFailure;
  exitCode = input->profile.Load();
  return exitCode != kExitOk ? exitCode : input->filters.Compile();
}

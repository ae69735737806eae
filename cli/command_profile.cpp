// zvcli profile: writes the factory profile, or prints a capture profile file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_engine.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/output_file.h"
#include "cli/profile_printer.h"
#include "engine/io/file_reader.h"
#include "engine/profiles/factory_profile.h"
#include "engine/profiles/profile_format.h"
#include "platform/file_replacement.h"

namespace {

// The factory profile's bytes go through WriteFileAtomically; on failure the path and
// LastWriteFailure's text are printed to stderr and the exit code is kExitWriteFailed.
int WriteFactoryProfile(const std::string& path) {
  const std::vector<BYTE>& bytes = FactoryProfile();
  if (!zv::platform::WriteFileAtomically(path, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "zvcli: cannot write '%s': %s\n", path.c_str(), LastWriteFailure());
    return kExitWriteFailed;
  }
  return kExitOk;
}

int PrintProfileFile(const std::string& path) {
  std::error_code error;
  // exists is given an error_code so it does not throw; if the check itself fails it returns
  // false, and the file is reported as missing.
  if (!std::filesystem::exists(path, error)) {
    std::fprintf(stderr, "zvcli: '%s' does not exist\n", path.c_str());
    return kExitMissingFile;
  }
  std::vector<BYTE> file;
  PROFILE_HEADER header;
  if (!ReadWholeFile(path, &file) || !IsProfileFile(file, &header)) {
    std::fprintf(stderr, "zvcli: '%s' is not a capture profile\n", path.c_str());
    return kExitBadFile;
  }
  // The engine starts only after the file has been read and recognised as a profile, so a missing
  // or foreign file never starts it.
  if (StartCommandLineEngine() != PS_SUCCESS) return kExitFailure;
  if (!PrintProfile(stdout, file)) {
    std::fprintf(stderr, "zvcli: '%s' is cut short\n", path.c_str());
    return kExitBadFile;
  }
  return kExitOk;
}

}  // namespace

int RunProfileCommand(const Arguments& arguments) {
  // Exactly two arguments led by --factory write the factory profile, and one other argument
  // prints that file. Anything else, --factory alone included, is a usage error.
  if (arguments.size() == 2 && arguments[0] == "--factory") return WriteFactoryProfile(arguments[1]);
  if (arguments.size() == 1 && arguments[0] != "--factory") return PrintProfileFile(arguments[0]);
  std::fprintf(stderr, "zvcli: usage: zvcli profile FILE | zvcli profile --factory OUT\n");
  return kExitUsage;
}

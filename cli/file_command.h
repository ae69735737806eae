// The start shared by the commands that read one capture file (list, decode, export,
// stats): the --profile, -Y and -f options, the command's own arguments, the file opened,
// the engine up, the profile loaded and the filters compiled, each failure reported on
// stderr as a zvcli exit code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/filters/filter_options.h"
#include "cli/profile_option.h"
#include "engine/files/capture_file_reader.h"

struct FileCommandInput {
  ProfileOption profile;
  FilterOptions filters;
  std::unique_ptr<CaptureFileReader> reader;

  // True when the packet is read at all: the profile and the capture filter keep it.
  bool Reads(ZV_CATPURE_DATA_PACKET* packet) const { return filters.Captures(packet) && profile.Keeps(packet); }
};

// Reads the arguments left after --profile; gives the capture file's path, or an empty
// string when the arguments do not fit the command.
using FileCommandParser = std::function<std::string(const Arguments&)>;

// kExitOk with the input ready. usage is the command's synopsis without the --profile,
// -Y and -f options, printed on a usage error.
int StartFileCommand(const Arguments& arguments, const char* usage, const FileCommandParser& parse,
                     FileCommandInput* input);

// The same for a command whose parser fills an options record that names the file in `path`.
template <typename Options>
int StartFileCommand(const Arguments& arguments, const char* usage, bool (*parse)(const Arguments&, Options*),
                     Options* options, FileCommandInput* input) {
  FileCommandParser pathOf = [&](const Arguments& rest) {
    return parse(rest, options) ? options->path : std::string();
  };
  return StartFileCommand(arguments, usage, pathOf, input);
}

// Where the program is and where its data lives.
#pragma once

#include <string>

namespace zv::platform {

// Full path of the running program file (/proc/self/exe).
std::string ProgramFilePath();
// Directory of the program file, without a trailing '/'.
std::string ProgramDirectory();
// $XDG_DATA_HOME/zelvoran, else ~/.local/share/zelvoran; created when missing.
// Empty when it cannot be created. Like every override, XDG_DATA_HOME and HOME are
// ignored in a privileged process; a relative XDG_DATA_HOME is ignored too.
std::string DefaultDataDirectory();

// True when the process runs with raised privileges (setcap, setuid): AT_SECURE.
bool IsPrivilegedProcess();
// getenv(name), except in a privileged process, where overrides are ignored.
const char* EnvironmentOverride(const char* name);

// Joins a directory and a file name with exactly one '/'.
std::string JoinPath(const std::string& directory, const std::string& name);

}  // namespace zv::platform

/*
 * Finds the running program through /proc/self/exe, builds the data directory under the user's
 * base directory, and joins paths. EnvironmentOverride hides variables from processes marked
 * AT_SECURE.
 */
#include "platform/program_files.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/user_directories.h"

namespace zv::platform {

std::string ProgramFilePath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink adds no NUL and cuts a long result without saying so. A result that fills the
    // buffer may be cut, so the buffer doubles (256, 512, ...) and the read is repeated.
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramDirectory() {
  std::string program = ProgramFilePath();
  if (program.empty()) return {};
  return ParentDirectory(program);
}

std::string DefaultDataDirectory() {
  std::string base = UserBaseDirectory("XDG_DATA_HOME", ".local/share");
  if (base.empty()) return {};
  std::string directory = JoinPath(base, "zelvoran");
  // An empty string is returned instead of a directory that could not be created.
  return MakeDirectories(directory) ? directory : std::string();
}

bool IsPrivilegedProcess() { return getauxval(AT_SECURE) != 0; }

const char* EnvironmentOverride(const char* name) {
  if (IsPrivilegedProcess()) return nullptr;
  return std::getenv(name);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  size_t directoryEnd = directory.find_last_not_of('/');
  size_t nameStart = name.find_first_not_of('/');
  // Trailing slashes of directory and leading slashes of name are dropped before one '/' is added:
  // "/a//" and "/b" give "/a/b", and "/" and "b" give "/b".
  std::string joined = directoryEnd == std::string::npos ? "" : directory.substr(0, directoryEnd + 1);
  joined += '/';
  if (nameStart != std::string::npos) joined += name.substr(nameStart);
  return joined;
}

}  // namespace zv::platform

/*
 * Finds the user's home and XDG base directories, and creates directory paths. HomeDirectory
 * prefers an absolute value from EnvironmentOverride and falls back to the password entry of the
 * real user id; UserBaseDirectory builds on it with JoinPath. MakeDirectories creates each prefix
 * that ends before a slash, then the full path.
 */
#include "platform/user_directories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/program_files.h"

namespace zv::platform {

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeOfRealUser() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
  struct passwd entry;
  struct passwd* found = nullptr;
  // getpwuid_r reports ERANGE while the entry's strings do not fit, so the buffer doubles until
  // they do.
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  // A missing entry or a relative home gives an empty string.
  if (found == nullptr || !IsAbsolute(found->pw_dir)) return {};
  return found->pw_dir;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string HomeDirectory() {
  const char* home = EnvironmentOverride("HOME");
  if (IsAbsolute(home)) return home;
  return HomeOfRealUser();
}

std::string UserBaseDirectory(const char* variable, const char* belowHome) {
  const char* value = EnvironmentOverride(variable);
  if (IsAbsolute(value)) return value;
  std::string home = HomeDirectory();
  if (home.empty()) return {};
  return JoinPath(home, belowHome);
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  // The search starts at 1 so a leading '/' yields no empty prefix. For "/a/b/c" it creates "/a"
  // and "/a/b", then the full path.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST is also reported when a file holds the name, so the result is checked with stat.
  return IsDirectory(path);
}

std::string ParentDirectory(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace zv::platform

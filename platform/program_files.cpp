#include "platform/program_files.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/user_directories.h"

namespace zv::platform {

namespace {

bool WriteAll(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Makes a finished rename survive a crash; failing here does not undo the write.
void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t ModeForReplacing(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0644;
}

}  // namespace

std::string ProgramFilePath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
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
  std::string joined = directoryEnd == std::string::npos ? "" : directory.substr(0, directoryEnd + 1);
  joined += '/';
  if (nameStart != std::string::npos) joined += name.substr(nameStart);
  return joined;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  mode_t mode = ModeForReplacing(path);
  std::string temporary = path + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = WriteAll(fd, data, size) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(ParentDirectory(path));
  return true;
}

}  // namespace zv::platform

/*
 * Gives the store three helpers: a file identity made from stat data, a lock shared across
 * processes, and a read with a size bound. A failed stat yields the default identity, whose exists
 * is false.
 */
#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zv::settings {

namespace {

int64_t Nanoseconds(const struct timespec& time) {
  // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity IdentityOfStat(const struct stat& info) {
  return FileIdentity{true,
                      S_ISREG(info.st_mode),
                      info.st_dev,
                      info.st_ino,
                      info.st_size,
                      Nanoseconds(info.st_mtim),
                      Nanoseconds(info.st_ctim)};
}

}  // namespace

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return FileIdentity{};
  return IdentityOfStat(info);
}

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return FileIdentity{};
  return IdentityOfStat(info);
}

FileLock::FileLock(const std::string& lockPath)
    : fd_(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
  if (fd_ < 0) return;
  int result;
  do {
    result = flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(fd_);
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

bool ReadToEnd(int fd, std::string* text, size_t limit) {
  char buffer[16384];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof(buffer));
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Checked before appending, so the text never grows past limit; a file of exactly limit bytes
    // is still read in full.
    if (static_cast<size_t>(count) > limit - text->size()) {
      errno = EFBIG;
      return false;
    }
    text->append(buffer, static_cast<size_t>(count));
  }
}

}  // namespace zv::settings

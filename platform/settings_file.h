// File-level helpers of the settings store: noticing that the file changed, locking it
// across processes, and reading it whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace zv::settings {

// What tells one version of the file from another. Every change renames a new file over
// the old one, so the inode changes; size and times catch edits made in place.
struct FileIdentity {
  bool exists = false;
  bool regular = false;  // a regular file, not a device, FIFO or directory
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path; "not existing" when it cannot be looked at.
FileIdentity IdentityOfPath(const std::string& path);
FileIdentity IdentityOfDescriptor(int fd);

// An exclusive flock on a lock file, held until destruction.
class FileLock {
 public:
  explicit FileLock(const std::string& lockPath);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The largest settings file read; a larger one is refused.
constexpr size_t kMaxSettingsFileSize = 64u << 20;

// Reads an open file from its current position to its end. False with errno set when a
// read fails, or with EFBIG when the text would pass limit bytes.
bool ReadToEnd(int fd, std::string* text, size_t limit);

}  // namespace zv::settings

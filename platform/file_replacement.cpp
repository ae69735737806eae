/*
 * Writes files so that they are replaced only on success. Open follows links to the real target.
 * For a regular or new target it creates a uniquely named temporary file beside it; any other
 * target is opened directly. Callers write to Descriptor, then Commit syncs, closes and renames
 * the temporary file over the target, or Abandon removes it. The first errno of a failure is kept
 * in error_ and copied to a thread-local value that LastWriteError reads.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/program_files.h"
#include "platform/user_directories.h"

namespace zv::platform {

namespace {

constexpr int kNameAttempts = 64;
constexpr int kMaxLinksFollowed = 40;  // as the kernel's own limit

thread_local int lastWriteError = 0;

// A short hidden name in the target's directory, so that every valid target name works.
std::string TemporaryName(const std::string& directory, std::mt19937_64& random) {
  char name[24];
  // This gives 48 random bits as 12 hex digits, so the name has 19 characters and fits the buffer
  // with its NUL.
  std::snprintf(name, sizeof name, ".zv%012llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  return JoinPath(directory, name);
}

bool ReadLink(const std::string& path, std::string* text) {
  std::vector<char> buffer(PATH_MAX);
  ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
  if (length < 0) return false;
  // readlink adds no NUL and cuts a long result without saying so, so a result that fills the
  // buffer is treated as too long.
  if (static_cast<size_t>(length) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text->assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

// Makes a finished rename survive a crash; failing here does not undo the write.
void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    next += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool FollowLinks(const std::string& path, std::string* target) {
  std::string current = path;
  // At most 40 links are followed; a chain with a 41st link fails with ELOOP.
  for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
    struct stat info;
    // When lstat fails, the walk ends at that name, so a link to a file not yet created resolves
    // to the name it points to.
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = current;
      return true;
    }
    std::string link;
    if (!ReadLink(current, &link)) return false;
    // Relative link text is resolved against the directory of the link itself.
    current = link.starts_with('/') ? link : JoinPath(ParentDirectory(current), link);
  }
  errno = ELOOP;
  return false;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

int LastWriteError() { return lastWriteError; }

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(int error) {
  NoteFailure(error);
  return false;
}

void FileReplacement::NoteFailure(int error) {
  // Only the first failure is kept, and 0 becomes EIO, so a noted failure never reads as success.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  lastWriteError = error_;
}

bool FileReplacement::ResolveTarget(const std::string& path, std::string* target, struct stat* previous,
                                    bool* exists) {
  // The object can be reused because an earlier descriptor or temporary file is released first.
  Abandon();
  error_ = 0;
  if (path.empty()) return Fail(ENOENT);
  if (!FollowLinks(path, target)) return Fail(errno);
  *exists = stat(target->c_str(), previous) == 0;
  // ENOENT only means the target is new; any other stat error fails.
  if (!*exists && errno != ENOENT) return Fail(errno);
  if (*exists && S_ISDIR(previous->st_mode)) return Fail(EISDIR);
  return true;
}

bool FileReplacement::Open(const std::string& path) {
  std::string target;
  struct stat previous;
  bool exists = false;
  if (!ResolveTarget(path, &target, &previous, &exists)) return false;
  // A device or FIFO already exists here, so it is opened without O_CREAT and written through.
  if (!exists || S_ISREG(previous.st_mode)) return OpenTemporary(target, exists ? &previous : nullptr);
  fd_ = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ < 0) return Fail(errno);
  target_ = target;
  return true;
}

bool FileReplacement::OpenInPlace(const std::string& path) {
  std::string target;
  struct stat previous;
  bool exists = false;
  if (!ResolveTarget(path, &target, &previous, &exists)) return false;
  // O_TRUNC empties an existing file at once, so the old content is lost even if nothing is
  // written later.
  fd_ = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return Fail(errno);
  target_ = target;
  return true;
}

bool FileReplacement::OpenTemporary(const std::string& target, const struct stat* previous) {
  if (target.back() == '/') return Fail(EISDIR);
  std::string directory = ParentDirectory(target);
  // Seeding from random_device and the process id makes it unlikely that two processes in the same
  // directory try the same names.
  std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(getpid()) << 32);
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    std::string name = TemporaryName(directory, random);
    // O_EXCL fails with EEXIST on a name that is taken, so no existing file is reused. After 64
    // taken names the open gives up with EEXIST.
    fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) temporary_ = name;
    else if (errno != EEXIST) return Fail(errno);
  }
  if (fd_ < 0) return Fail(EEXIST);
  if (previous != nullptr) {
    if (fchown(fd_, previous->st_uid, previous->st_gid) != 0 && geteuid() == 0) {
      return Fail(errno);  // root can keep the owner; anyone else keeps their own
    }
    // fchmod comes after fchown because changing the owner can clear the set-user-ID and
    // set-group-ID bits.
    if (fchmod(fd_, previous->st_mode & 07777) != 0) return Fail(errno);
  }
  target_ = target;
  return true;
}

bool FileReplacement::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  struct stat info;
  bool regular = fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  // A write failure that was already noted fails the commit without syncing, so a partial file is
  // never renamed over the target. Only regular files are fsynced.
  bool synced = error_ == 0 && (!regular || fsync(fd_) == 0);
  // errno is saved at once because close can overwrite it.
  int syncError = errno;
  bool closed = close(fd_) == 0;
  int closeError = errno;
  // The descriptor is cleared before Abandon runs, so it is not closed twice.
  fd_ = -1;
  if (!synced || !closed) {
    NoteFailure(!synced ? syncError : closeError);
    Abandon();
    return false;
  }
  // A target written through is complete here, with no rename.
  if (temporary_.empty()) return true;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    NoteFailure(errno);
    Abandon();
    return false;
  }
  temporary_.clear();
  // temporary_ is cleared first, so nothing after the rename can unlink the committed file.
  SyncDirectory(ParentDirectory(target_));
  return true;
}

void FileReplacement::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  FileReplacement file;
  if (!file.Open(path)) return false;
  // A failed write is noted, so Commit sees error_, removes the temporary file and leaves the
  // target as it was.
  if (!WriteAll(file.Descriptor(), data, size)) file.NoteFailure(errno);
  return file.Commit();
}

}  // namespace zv::platform

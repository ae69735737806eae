// The one rule every file we write follows, so that a write never destroys what it does
// not mean to:
// - a regular file (or a name not yet taken) is written to a new temporary file with a
//   short name in the same directory, synced, and renamed over the target only on Commit;
//   a failure anywhere leaves the previous file as it was;
// - a symbolic link is followed: its final target is replaced in the target's own
//   directory, and the link stays a link;
// - any other target that is not a directory (a device, a FIFO, /dev/stdout) is written
//   through directly; nothing is ever renamed over it;
// - a directory is refused (EISDIR).
// Every failure keeps the operating system's reason (an errno value), also as the calling
// thread's LastWriteError, so that a message can name it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zv::platform {

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // abandons a file that was not committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Opens the file that receives the bytes meant for path. False on failure (Error()).
  bool Open(const std::string& path);
  // Opens path itself for writing, created or emptied now (links followed, a directory
  // refused): for a file that grows while the program runs (a live capture), so that what
  // was written is there under its name even if the program dies. Commit syncs and
  // closes; Abandon closes and keeps what was written.
  bool OpenInPlace(const std::string& path);
  // Where the bytes go: a descriptor open for writing, -1 when not open.
  int Descriptor() const { return fd_; }
  // True when the target is written directly (no temporary file, no rename).
  bool WritesThrough() const { return temporary_.empty() && fd_ >= 0; }
  // Syncs and renames the temporary file over the target, or closes a target written
  // through. False when this fails; the temporary file is then removed.
  bool Commit();
  // Removes the temporary file; the target is left untouched.
  void Abandon();
  // Records a failed write of the caller's (an errno value) so Error() can name it.
  void NoteFailure(int error);
  // The errno value of the first failure, 0 when none.
  int Error() const { return error_; }

 private:
  bool Fail(int error);
  // Abandons any open file, then follows path's links to the target and looks at it:
  // false (a failure noted) when that fails or the target is a directory.
  bool ResolveTarget(const std::string& path, std::string* target, struct stat* previous, bool* exists);
  bool OpenTemporary(const std::string& target, const struct stat* previous);

  int fd_ = -1;
  int error_ = 0;
  std::string target_;
  std::string temporary_;
};

// The errno value of the last failed FileReplacement step on this thread, 0 when none.
int LastWriteError();

// The final target of path with every symbolic link followed (the path itself when it is
// no link, or when a link points nowhere yet: then the name the link points to). False
// with errno set when the links loop or cannot be read.
bool FollowLinks(const std::string& path, std::string* target);

// True when both paths name the same existing file (same device and inode), however
// they are spelled or linked.
bool IsSameFile(const std::string& first, const std::string& second);

// Writes bytes to path by the rule above. False, with the previous file untouched and
// LastWriteError() set, when any step fails.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

}  // namespace zv::platform

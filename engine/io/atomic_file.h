// Writing a file so that it appears whole or not at all, by the rule of
// platform/file_replacement.h: a regular target is written to a temporary file in its
// directory and renamed over it only when everything was written and synced; a link is
// followed; a device or FIFO is written through. A crash, a full disk or a failed write
// leaves any previous file as it was. Streams, so a large capture never has to be held in
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_replacement.h"

// Replace: the rule above. InPlace: path itself is written (created or emptied at Open),
// for a file that grows while the program runs (a live capture): readable under its name
// while it grows and after the program dies; Commit syncs it, Abandon keeps what was
// written (FileReplacement::OpenInPlace).
enum class WriteMode { Replace, InPlace };

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Opens the file that receives the bytes for path. False when it cannot be created.
  bool Open(const std::string& path, WriteMode mode = WriteMode::Replace);
  // Hands the buffered bytes to the file now. False once any write has failed.
  bool Flush();
  // Appends bytes. False once any write has failed; later writes are ignored.
  bool Write(const void* data, size_t size);
  // Overwrites bytes already written, at an absolute offset (headers filled in last).
  // Fails on a target written through that cannot seek (a FIFO).
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Bytes appended so far: the offset the next Write lands at.
  uint64_t Position() const { return position_; }
  // Flushes, syncs and puts the file in place. False when this or any earlier step
  // failed; the temporary file is then removed and the target left untouched.
  bool Commit();
  // Removes the temporary file; the target is left untouched.
  void Abandon();
  // The operating system's reason (errno value) for the first failure, 0 when none.
  int Error() const { return file_.Error(); }

 private:
  bool Failed() const { return file_.Error() != 0; }

  zv::platform::FileReplacement file_;
  std::vector<unsigned char> buffer_;
  uint64_t position_ = 0;
};

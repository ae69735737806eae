// Writing a file so that it appears whole or not at all: the bytes go to a new temporary
// file in the target's directory, which replaces the target only when everything was
// written and synced. A crash, a full disk or a failed write leaves any previous file as
// it was. Streams, so a large capture never has to be held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // abandons a file that was not committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file for path. False when it cannot be created.
  bool Open(const std::string& path);
  // Appends bytes. False once any write has failed; later writes are ignored.
  bool Write(const void* data, size_t size);
  // Overwrites bytes already written, at an absolute offset (headers filled in last).
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Bytes appended so far: the offset the next Write lands at.
  uint64_t Position() const { return position_; }
  // Flushes, syncs and renames the file over the target. False when this or any earlier
  // step failed; the temporary file is then removed and the target left untouched.
  bool Commit();
  // Removes the temporary file; the target is left untouched.
  void Abandon();

 private:
  bool Flush();

  int fd_ = -1;
  bool failed_ = false;
  std::string target_;
  std::string temporary_;
  std::vector<unsigned char> buffer_;
  uint64_t position_ = 0;
};

// Reading a file of known size through one buffer, with the position kept here so that
// every read can be checked against the bytes that remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole of a regular file; false when it cannot be opened or read, or is no regular
// file (a directory of that name reads as no file at all).
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes);

class BufferedFileReader {
 public:
  BufferedFileReader() = default;
  ~BufferedFileReader();
  BufferedFileReader(const BufferedFileReader&) = delete;
  BufferedFileReader& operator=(const BufferedFileReader&) = delete;

  enum class OpenResult { Opened, CannotOpen, NotRegularFile };
  OpenResult Open(const std::string& path);

  uint64_t Size() const { return size_; }
  uint64_t Position() const { return position_; }
  uint64_t Remaining() const { return size_ - position_; }

  // Reads exactly size bytes. False, with the position unchanged, when fewer remain or
  // the read fails.
  bool Read(void* destination, size_t size);
  // Moves forward by size bytes; false when fewer remain.
  bool Skip(uint64_t size);
  // Moves to an absolute offset; false beyond the end.
  bool Seek(uint64_t offset);

 private:
  bool Fill();

  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  // buffer_[begin_, end_) holds the file bytes from position_ on.
  std::vector<unsigned char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

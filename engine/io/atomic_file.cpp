/*
 * Gathers appended bytes in a 1 MiB buffer and hands them to the FileReplacement's descriptor in
 * large writes. The FileReplacement decides where the bytes land and whether they become the
 * target at Commit. It also records the first failed write, which every method checks, so later
 * writes do nothing.
 */
#include "engine/io/atomic_file.h"

#include <unistd.h>

#include <cerrno>

namespace {

constexpr size_t kBufferSize = 1 << 20;

// errno of a failed write, 0 when every byte went out.
int WriteAll(int fd, const unsigned char* data, size_t size) {
  // write may take fewer bytes than asked, so the loop goes on until all are out and retries a
  // call interrupted by a signal.
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int WriteAllAt(int fd, const unsigned char* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t written = ::pwrite(fd, data, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    data += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return 0;
}

}  // namespace

bool AtomicFileWriter::Open(const std::string& path, WriteMode mode) {
  position_ = 0;
  buffer_.clear();
  // position_ and buffer_ are reset first, so a writer reused after a failed Open starts again at
  // offset 0.
  if (!(mode == WriteMode::InPlace ? file_.OpenInPlace(path) : file_.Open(path))) return false;
  buffer_.reserve(kBufferSize);
  return true;
}

bool AtomicFileWriter::Flush() {
  if (!Failed() && !buffer_.empty()) {
    if (int error = WriteAll(file_.Descriptor(), buffer_.data(), buffer_.size())) file_.NoteFailure(error);
  }
  buffer_.clear();
  return !Failed();
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
  if (file_.Descriptor() < 0 || Failed()) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  // A piece that would overflow the buffer sends the buffer out first: 900 KiB buffered plus 200
  // KiB passes 1048576, so the 900 KiB go first.
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  // A piece as large as the buffer skips it and is written at once; the flush above keeps the
  // bytes in order.
  if (size >= kBufferSize) {
    if (int error = WriteAll(file_.Descriptor(), bytes, size)) file_.NoteFailure(error);
  } else {
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
  position_ += size;
  return !Failed();
}

bool AtomicFileWriter::WriteAt(uint64_t offset, const void* data, size_t size) {
  // Only bytes already appended can be overwritten: offset + size may not pass position_.
  if (file_.Descriptor() < 0 || Failed() || offset + size > position_) return false;
  // The patched range may still sit in the buffer. Flushing first puts it in the file, so pwrite
  // lands on it and no later flush writes over the patch.
  if (!Flush()) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (int error = WriteAllAt(file_.Descriptor(), bytes, size, static_cast<off_t>(offset))) file_.NoteFailure(error);
  return !Failed();
}

bool AtomicFileWriter::Commit() {
  if (file_.Descriptor() < 0) return false;
  // file_.Commit runs even after a failed flush, so the FileReplacement can finish either way; the
  // result is false if either step failed.
  bool flushed = Flush();
  return file_.Commit() && flushed;
}

void AtomicFileWriter::Abandon() {
  file_.Abandon();
  // Drops the buffered bytes, so no later Flush writes them.
  buffer_.clear();
}

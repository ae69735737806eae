/*
 * Reads a regular file through one 1 MiB buffer. position_ is the file offset and buffer_[begin_,
 * end_) the bytes buffered from it, so reads, skips and seeks are checked against the size taken
 * at Open. Fill reads with pread at position_, so moving only has to drop the buffer.
 */
#include "engine/io/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 1 << 20;

}  // namespace

BufferedFileReader::~BufferedFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

BufferedFileReader::OpenResult BufferedFileReader::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO must not block the open
  if (fd < 0) return OpenResult::CannotOpen;
  struct stat info;
  // A directory, FIFO or device is closed again here; any file opened before stays open.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return OpenResult::NotRegularFile;
  }
  // The previous file is closed only once the new one proves to be a regular file, so a failed
  // Open leaves the reader on its old file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_ = static_cast<uint64_t>(info.st_size);
  position_ = 0;
  begin_ = end_ = 0;
  buffer_.resize(kBufferSize);
  return OpenResult::Opened;
}

// Refills the buffer from position_; false when nothing could be read.
bool BufferedFileReader::Fill() {
  begin_ = end_ = 0;
  for (;;) {
    ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(position_));
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended before the size taken at Open; this and any error other
    // than EINTR both give false.
    if (got <= 0) return false;
    end_ = static_cast<size_t>(got);
    return true;
  }
}

bool BufferedFileReader::Read(void* destination, size_t size) {
  // The check uses the size taken at Open, so a read past the end fails before the buffer is
  // touched.
  if (fd_ < 0 || size > Remaining()) return false;
  auto* out = static_cast<unsigned char*>(destination);
  uint64_t start = position_;
  while (size > 0) {
    if (begin_ == end_ && !Fill()) {
      // The file shrank under us: back to where the read began, buffer dropped.
      position_ = start;
      begin_ = end_ = 0;
      return false;
    }
    // Takes what is buffered, at most what is still wanted: with 300 bytes buffered and 1000
    // wanted, 300 are copied and Fill reads the rest.
    size_t take = end_ - begin_ < size ? end_ - begin_ : size;
    std::memcpy(out, buffer_.data() + begin_, take);
    out += take;
    size -= take;
    begin_ += take;
    position_ += take;
  }
  return true;
}

bool BufferedFileReader::Skip(uint64_t size) {
  if (fd_ < 0 || size > Remaining()) return false;
  uint64_t buffered = end_ - begin_;
  // A skip within the buffer keeps it; a longer one drops it, and the next Fill reads from the new
  // position_.
  if (size <= buffered) {
    begin_ += static_cast<size_t>(size);
  } else {
    begin_ = end_ = 0;
  }
  position_ += size;
  return true;
}

bool BufferedFileReader::Seek(uint64_t offset) {
  if (fd_ < 0 || offset > size_) return false;
  // Moving forward goes through Skip, which keeps buffered bytes when it can; moving back always
  // drops the buffer.
  if (offset >= position_) return Skip(offset - position_);
  position_ = offset;
  begin_ = end_ = 0;
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  BufferedFileReader reader;
  if (reader.Open(path) != BufferedFileReader::OpenResult::Opened) return false;
  bytes->resize(reader.Size());
  // An empty file gives an empty vector without a read.
  return bytes->empty() || reader.Read(bytes->data(), bytes->size());
}

/*
 * Collects output in a 1 MiB buffer and writes it straight to the stdout descriptor when the
 * buffer is full, at Finish and at destruction. The first write error is kept and stops all later
 * writing, while Write keeps accepting text.
 */
#include "cli/stdout_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 1 << 20;

}  // namespace

StdoutBuffer::StdoutBuffer() : buffer_(kBufferSize) {}

StdoutBuffer::~StdoutBuffer() { Flush(); }

void StdoutBuffer::Flush() {
  size_t done = 0;
  while (error_ == 0 && done < used_) {
    ssize_t written = ::write(STDOUT_FILENO, buffer_.data() + done, used_ - done);
    // An interrupted write is retried without counting as a failure.
    if (written < 0 && errno == EINTR) continue;
    // A write that returns zero bytes is recorded as EIO, so the loop cannot spin forever.
    if (written <= 0) error_ = written < 0 ? errno : EIO;
    else done += static_cast<size_t>(written);
  }
  // The buffer is emptied even after an error, so later Writes overwrite it instead of piling up.
  used_ = 0;
}

void StdoutBuffer::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == buffer_.size()) Flush();
    size_t take = text.size() < buffer_.size() - used_ ? text.size() : buffer_.size() - used_;
    std::memcpy(buffer_.data() + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
}

bool StdoutBuffer::Finish() {
  Flush();
  return error_ == 0;
}

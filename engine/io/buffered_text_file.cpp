/*
 * Collects text in pending_ and passes it to an AtomicFileWriter in pieces of at least a megabyte.
 * failed_ remembers a failed piece, so Finish abandons the file rather than committing it.
 */
#include "engine/io/buffered_text_file.h"

namespace {
constexpr size_t kFlushSize = 1 << 20;
}

bool BufferedTextFile::Open(const std::string& path) {
  pending_.clear();
  failed_ = false;
  return file_.Open(path);
}

void BufferedTextFile::Flush() {
  if (pending_.size() < kFlushSize) return;
  failed_ = failed_ || !file_.Write(pending_.data(), pending_.size());
  pending_.clear();
}

bool BufferedTextFile::Finish() {
  bool written = !failed_ && file_.Write(pending_.data(), pending_.size()) && file_.Commit();
  if (!written) file_.Abandon();
  pending_.clear();
  return written;
}

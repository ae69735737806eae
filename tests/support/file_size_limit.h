// Makes writes past a size fail with EFBIG, as on a full disk; works for root too.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace zv::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previousLimit_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // write() then fails instead of killing us
    struct rlimit limit = previousLimit_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previousLimit_);
    signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previousLimit_ {};
  sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace zv::test

// Writing a command's results to stdout through one large buffer, with write errors kept
// (a full disk or a closed pipe is reported, not lost).
#pragma once

#include <string_view>
#include <vector>

class StdoutBuffer {
 public:
  StdoutBuffer();
  ~StdoutBuffer();
  StdoutBuffer(const StdoutBuffer&) = delete;
  StdoutBuffer& operator=(const StdoutBuffer&) = delete;

  void Write(std::string_view text);
  // Writes what is left; false when any write failed.
  bool Finish();
  int Error() const { return error_; }

 private:
  void Flush();

  std::vector<char> buffer_;
  size_t used_ = 0;
  int error_ = 0;
};

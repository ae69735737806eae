// A text file written piece by piece: the pieces gather in a buffer that goes to disk a
// megabyte at a time, through a temporary file that replaces the target only when
// everything was written. A failure anywhere leaves any previous file as it was.
#pragma once

#include <string>

#include "engine/io/atomic_file.h"

class BufferedTextFile {
 public:
  // False when the file cannot be created.
  bool Open(const std::string& path);
  // The buffer to append to; call Flush now and then (it writes only when the buffer is full).
  std::string& Text() { return pending_; }
  void Flush();
  // Writes the rest and puts the file in place. False when any write failed.
  bool Finish();

 private:
  AtomicFileWriter file_;
  std::string pending_;
  bool failed_ = false;
};

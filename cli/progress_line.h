// A progress line on stderr for long work, shown only when stderr is a terminal (and not
// while the results themselves go to that terminal). Redrawn a few times a second at most;
// erased when done.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files/capture_file_reader.h"

class ProgressLine {
 public:
  // resultsOnStdout: the command prints its results, so no line is drawn when stdout is a terminal.
  ProgressLine(std::string what, bool resultsOnStdout);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Cheap enough to call for every packet: the reader is asked how far it got only when
  // the line is redrawn.
  void Update(uint64_t packets, const CaptureFileReader& reader) {
    if (shown_ && (++calls_ & kCallsBetweenClockReads) == 0) Draw(packets, reader);
  }

 private:
  static constexpr uint64_t kCallsBetweenClockReads = 1023;
  void Draw(uint64_t packets, const CaptureFileReader& reader);

  std::string what_;
  bool shown_ = false;
  bool drawn_ = false;
  uint64_t calls_ = 0;
  uint32_t lastDrawTick_ = 0;
};

/*
 * Draws the progress line only when both Update's call counter and the clock allow it. The
 * percentage comes from the reader's byte position, and each draw overwrites the same terminal
 * line using a carriage return and an erase-line sequence.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

#include "engine/core/number_format.h"
#include "platform/time_utils.h"

namespace {

constexpr uint32_t kRedrawMilliseconds = 200;

}  // namespace

ProgressLine::ProgressLine(std::string what, bool resultsOnStdout) : what_(std::move(what)) {
  shown_ = isatty(STDERR_FILENO) == 1 && !(resultsOnStdout && isatty(STDOUT_FILENO) == 1);
  lastDrawTick_ = zv::platform::TickCount();
}

ProgressLine::~ProgressLine() {
  // The line is erased only if something was drawn, so stderr is left untouched when the line
  // never showed.
  if (drawn_) std::fprintf(stderr, "\r\033[K");
}

void ProgressLine::Draw(uint64_t packets, const CaptureFileReader& reader) {
  uint32_t now = zv::platform::TickCount();
  // Unsigned subtraction keeps the interval right when the millisecond tick wraps around.
  if (now - lastDrawTick_ < kRedrawMilliseconds) return;
  lastDrawTick_ = now;
  uint64_t bytesDone = reader.BytesRead();
  uint64_t bytesTotal = reader.FileSize();
  // An empty file shows 0%, and a position past the file size is capped at 100%.
  unsigned percent = bytesTotal != 0 ? static_cast<unsigned>(bytesDone * 100 / bytesTotal) : 0;
  std::fprintf(stderr, "\r\033[Kzvcli: %s: %u%% (%s packets)", what_.c_str(), percent > 100 ? 100 : percent,
               FormatGroupedNumber(packets).c_str());
  drawn_ = true;
}

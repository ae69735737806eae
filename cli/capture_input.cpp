/*
 * Opens a command's input capture file and turns what went wrong into one stderr line and a zvcli
 * exit code. OpenInputCapture separates a missing path from one that exists but cannot be opened
 * or read. ReportInputProblems runs after reading: skipped records only produce warnings, and only
 * a read that stopped early fails.
 */
#include "cli/capture_input.h"

#include <pcap/pcap.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/exit_codes.h"

namespace {

// A count of zero prints nothing.
void Warn(const std::string& path, uint64_t count, const char* what) {
  if (count != 0) {
    std::fprintf(stderr, "zvcli: %s: warning: %llu %s\n", path.c_str(), static_cast<unsigned long long>(count), what);
  }
}

}  // namespace

int OpenInputCapture(const std::string& path, std::unique_ptr<CaptureFileReader>* reader) {
  struct stat info;
  // Only ENOENT counts as missing. Any other stat failure falls through to OpenCaptureFile, which
  // reports it. The standard-input name is never checked with stat.
  if (path != kStandardInputName && ::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    std::fprintf(stderr, "zvcli: %s: no such file\n", path.c_str());
    return kExitMissingFile;
  }
  std::string refusal;
  int status = OpenCaptureFile(path, reader, &refusal);
  if (status == PS_CANNOT_OPEN_DATA_FILE) {
    std::fprintf(stderr, "zvcli: %s: cannot open: %s\n", path.c_str(), std::strerror(errno));
    return kExitBadFile;
  }
  // Every other failing status is explained by the refusal text that OpenCaptureFile filled in.
  if (status != PS_SUCCESS) {
    std::fprintf(stderr, "zvcli: %s: cannot read: %s\n", path.c_str(), refusal.c_str());
    return kExitBadFile;
  }
  return kExitOk;
}

int ReportInputProblems(const std::string& path, const CaptureReadReport& report) {
  Warn(path, report.skippedUnknownAdapter, "packet records naming an adapter the file does not describe were skipped");
  Warn(path, report.skippedInconsistent, "packet records whose lengths disagree were skipped");
  Warn(path, report.skippedTooLong, "packet records with frames longer than 262144 bytes were skipped");
  Warn(path, report.skippedUnknownInterface, "packets of an interface the file does not describe were skipped");
  // Skipped records still give kExitOk.
  if (!report.stoppedEarly) return kExitOk;
  std::fprintf(stderr, "zvcli: %s: reading stopped early: %s\n", path.c_str(), report.stopReason.c_str());
  return kExitBadFile;
}

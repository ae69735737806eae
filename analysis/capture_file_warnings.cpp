/*
 * Turns a capture file's read report into warning text and shows it. Each nonzero skip count gets
 * its own line, and a count of zero adds nothing. For example, 3 records that were too long give
 * "3 packet records with frames longer than 262144 bytes were skipped.". An early stop adds its
 * reason. The message starts with the file's path and appears only when the text is not empty.
 */
#include "analysis/capture_file_warnings.h"

#include "engine/core/status.h"
#include "engine/files/capture_file_reader.h"

namespace {

void AddLine(std::string& text, uint64_t count, const char* what) {
  if (count == 0) return;
  text += std::to_string(count) + " " + what + "\n";
}

}  // namespace

std::string SkippedPacketsText(const CaptureReadReport& report) {
  std::string text;
  AddLine(text, report.skippedUnknownAdapter, "packet records naming an adapter the file does not describe were skipped.");
  AddLine(text, report.skippedInconsistent, "packet records whose lengths disagree were skipped.");
  AddLine(text, report.skippedTooLong, "packet records with frames longer than 262144 bytes were skipped.");
  AddLine(text, report.skippedUnknownInterface, "packets of an interface the file does not describe were skipped.");
  if (report.stoppedEarly) text += "Reading stopped early: " + report.stopReason + "\n";
  return text;
}

void WarnAboutSkippedPackets(const std::string& path, const CaptureReadReport& report) {
  std::string text = SkippedPacketsText(report);
  if (!text.empty()) ShowMessage(MessageKind::Warning, "Warning", path + ":\n" + text);
}

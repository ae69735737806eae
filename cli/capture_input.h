// The input capture file of a command: opening it with one-line errors, and the warnings
// about what reading it skipped. Both return zvcli exit codes.
#pragma once

#include <memory>
#include <string>

#include "engine/files/capture_file_reader.h"

// kExitOk with the reader set; kExitMissingFile or kExitBadFile after printing why.
int OpenInputCapture(const std::string& path, std::unique_ptr<CaptureFileReader>* reader);
// Prints one warning per kind of skipped packet. kExitBadFile when reading stopped early
// (the file is damaged or cut short), else kExitOk.
int ReportInputProblems(const std::string& path, const CaptureReadReport& report);

// One warning after a capture file has been read, when some of its packets could not be
// taken (foreign link types, damaged records, a file that ends inside a record).
#pragma once

#include <string>

struct CaptureReadReport;

// The warning's text; empty when the whole file was read.
std::string SkippedPacketsText(const CaptureReadReport& report);
// Shows the text, when there is one, with the caption "Warning".
void WarnAboutSkippedPackets(const std::string& path, const CaptureReadReport& report);

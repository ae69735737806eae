// Messages about a file that could not be written or opened name the file and the
// operating system's reason under the program's own text.
#pragma once

#include <string>

// message, then a blank line and "PATH: REASON" (strerror of error); message alone when
// error is 0.
std::string WithFileFailureReason(const std::string& message, const std::string& path, int error);

// An error box (title "ERROR") for a write that failed, with the reason the last failed
// write on this thread recorded.
void ShowWriteFailure(const std::string& message, const std::string& path);

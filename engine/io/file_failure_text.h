// Messages about a file that could not be written or opened name the file and the
// operating system's reason under the program's own text.
#pragma once

#include <string>

// message, then a blank line and "PATH: REASON" (strerror of error); message alone when
// error is 0.
std::string WithFileFailureReason(const std::string& message, const std::string& path, int error);

// The same with the reason the last failed replacing write on this thread recorded.
std::string WithLastWriteFailure(const std::string& message, const std::string& path);

// An error box (title "ERROR") with WithLastWriteFailure's text.
void ShowWriteFailure(const std::string& message, const std::string& path);

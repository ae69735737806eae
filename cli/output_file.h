// What every command that writes a file says about it: refusing an output that is the
// input, and the operating system's reason when a write fails.
#pragma once

#include <string>

// True, after printing why, when output names the same file as input (compared by device
// and inode, so links and other spellings are caught).
bool RefuseOutputThatIsInput(const std::string& input, const std::string& output);

// "zvcli: OUT: cannot create the file (reason)", the reason being the last failed write's.
void ReportCannotCreate(const std::string& output);
// "zvcli: OUT: writing failed (reason); the file was not changed".
void ReportWriteFailed(const std::string& output);
// The reason the last write of this thread failed, in the operating system's words.
const char* LastWriteFailure();

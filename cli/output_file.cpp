/*
 * Shared messages for commands that write files. Both failure reports take their reason from the
 * platform's last write error through LastWriteFailure.
 */
#include "cli/output_file.h"

#include <cstdio>
#include <cstring>

#include "platform/file_replacement.h"

bool RefuseOutputThatIsInput(const std::string& input, const std::string& output) {
  if (!zv::platform::IsSameFile(input, output)) return false;
  std::fprintf(stderr, "zvcli: %s: the output is the input file; choose another output\n", output.c_str());
  return true;
}

const char* LastWriteFailure() {
  int error = zv::platform::LastWriteError();
  // An error code of zero still gives a reason, so the text in parentheses is never empty.
  return error != 0 ? std::strerror(error) : "Input/output error";
}

void ReportCannotCreate(const std::string& output) {
  std::fprintf(stderr, "zvcli: %s: cannot create the file (%s)\n", output.c_str(), LastWriteFailure());
}

void ReportWriteFailed(const std::string& output) {
  std::fprintf(stderr, "zvcli: %s: writing failed (%s); the file was not changed\n", output.c_str(), LastWriteFailure());
}

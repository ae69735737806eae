// zvcli decode FILE [-p N]: for every packet (or only packet N, counted from 0) the block
// the text export writes: header lines, field tree and hex dump. Packets that cannot be
// summarised are left out, as in the export. Control characters from the frames are shown
// as ".".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/capture_input.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/progress_line.h"
#include "cli/stdout_buffer.h"
#include "cli/terminal_text.h"
#include "engine/export/packet_export.h"

namespace {

constexpr long long kAllPackets = -1;

struct DecodeOptions {
  std::string path;
  long long only = kAllPackets;
};

bool ParsePacketNumber(const std::string& text, long long* number) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *number = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

bool ParseOptions(const Arguments& arguments, DecodeOptions* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-p") {
      if (i + 1 == arguments.size() || !ParsePacketNumber(arguments[++i], &options->only)) return false;
    } else if (options->path.empty() && !IsOption(arguments[i])) {
      options->path = arguments[i];
    } else {
      return false;
    }
  }
  return !options->path.empty();
}

}  // namespace

int RunDecodeCommand(const Arguments& arguments) {
  DecodeOptions options;
  FileCommandInput input;
  int exitCode = StartFileCommand(arguments, "zvcli decode FILE [-p N]", ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  const ProfileOption& profile = input.profile;
  CaptureFileReader* reader = input.reader.get();

  StdoutBuffer out;
  ProgressLine progress("decoding " + options.path, true);
  std::string block;
  long long number = 0;
  bool found = false;
  for (ZV_CATPURE_DATA_PACKET* packet = reader->Next(); packet != nullptr; packet = reader->Next()) {
    progress.Update(static_cast<uint64_t>(number), *reader);
    if (!profile.Keeps(packet)) continue;
    long long current = number++;
    if (options.only != kAllPackets && current != options.only) continue;
    found = true;
    block.clear();
    if (AppendPacketTextBlock(block, static_cast<int>(current), packet)) {
      ReplaceControlBytesKeepingLineEnds(block);
      out.Write(block);
    } else if (options.only != kAllPackets) {
      std::fprintf(stderr, "zvcli: %s: packet %lld cannot be decoded\n", options.path.c_str(), current);
      exitCode = kExitFailure;
    }
    if (options.only != kAllPackets) break;
  }
  if (!out.Finish()) {
    std::fprintf(stderr, "zvcli: cannot write the decoded packets: %s\n", std::strerror(out.Error()));
    return kExitWriteFailed;
  }
  int readCode = ReportInputProblems(options.path, reader->Report());
  if (options.only != kAllPackets && !found) {
    std::fprintf(stderr, "zvcli: %s: there is no packet %lld\n", options.path.c_str(), options.only);
    return readCode != kExitOk ? readCode : kExitFailure;
  }
  return exitCode != kExitOk ? exitCode : readCode;
}

// zvcli decode FILE [-p N]: for every packet (or only packet N, numbered from 1 as `list`
// shows it) the block the text export writes: header lines, field tree and hex dump, with
// the same number as in `list`. A packet that cannot be summarised is there too, with
// "Unknown" texts. Lines end in LF; control characters from the frames are shown as ".".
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

// Names the numbers that exist; count is the number of packets the file holds.
void ReportPacketOutOfRange(const std::string& path, long long asked, long long count) {
  if (count == 0) {
    std::fprintf(stderr, "zvcli: %s: there is no packet %lld: the file holds no packets\n", path.c_str(), asked);
  } else {
    std::fprintf(stderr, "zvcli: %s: there is no packet %lld: packets are numbered 1 to %lld\n", path.c_str(),
                 asked, count);
  }
}

}  // namespace

int RunDecodeCommand(const Arguments& arguments) {
  DecodeOptions options;
  FileCommandInput input;
  int exitCode = StartFileCommand(arguments, "zvcli decode FILE [-p N]", ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  CaptureFileReader* reader = input.reader.get();

  StdoutBuffer out;
  ProgressLine progress("decoding " + options.path, true);
  std::string block;
  long long number = 0;
  bool found = false;
  bool hidden = false;  // packet N exists but the display filter hides it
  for (ZV_CATPURE_DATA_PACKET* packet = reader->Next(); packet != nullptr; packet = reader->Next()) {
    progress.Update(static_cast<uint64_t>(number), *reader);
    if (!input.Reads(packet)) continue;
    long long current = ++number;
    if (options.only != kAllPackets && current != options.only) {
      input.filters.Locate(packet, static_cast<uint64_t>(current));
      continue;
    }
    if (!input.filters.Displays(packet, static_cast<uint64_t>(current))) {
      hidden = options.only != kAllPackets;
      if (hidden) break;
      continue;
    }
    found = true;
    block.clear();
    AppendPacketTextBlock(block, static_cast<int>(current), packet);
    ReplaceControlBytesWithLfLineEnds(block);
    out.Write(block);
    if (options.only != kAllPackets) break;
  }
  if (!out.Finish()) {
    std::fprintf(stderr, "zvcli: cannot write the decoded packets: %s\n", std::strerror(out.Error()));
    return kExitWriteFailed;
  }
  int readCode = ReportInputProblems(options.path, reader->Report());
  if (hidden) {
    std::fprintf(stderr, "zvcli: %s: packet %lld does not pass the display filter\n", options.path.c_str(), options.only);
    return readCode != kExitOk ? readCode : kExitFailure;
  }
  if (options.only != kAllPackets && !found) {
    ReportPacketOutOfRange(options.path, options.only, number);
    return readCode != kExitOk ? readCode : kExitFailure;
  }
  return readCode;
}

// zvcli follow-stream FILE N [--udp] [--hex|--raw]: the payload of TCP stream N (UDP with
// --udp) of a capture file, both directions in order, as tshark's "-z follow" prints it
// (docs/follow-stream.md). Streams are numbered from 0 over the packets the profile keeps.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/capture_input.h"
#include "cli/progress_line.h"
#include "cli/stdout_buffer.h"
#include "engine/streams/follow_text.h"
#include "engine/streams/stream_follow.h"

namespace {

constexpr char kUsage[] = "zvcli follow-stream FILE N [--udp] [--hex|--raw]";

// numberGiven tells "no number yet" apart from stream 0. stream.kind is set only by --udp, and
// format stays Ascii unless --hex or --raw is given.
struct FollowStreamOptions {
  std::string path;
  bool numberGiven = false;
  StreamId stream;
  bool formatGiven = false;
  FollowFormat format = FollowFormat::Ascii;
};

// Takes 1 to 10 digits and nothing else, so stoull cannot throw. "4294967295" is accepted, while
// "4294967296" also has 10 digits but is above UINT32_MAX and is refused.
bool ParseStreamNumber(const std::string& text, uint32_t* number) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long value = std::stoull(text);
  if (value > UINT32_MAX) return false;
  *number = static_cast<uint32_t>(value);
  return true;
}

// A second format option fails the parse, whether it is --hex with --raw or the same flag twice.
bool SetFormat(FollowStreamOptions* options, FollowFormat format) {
  if (options->formatGiven) return false;  // --hex and --raw together
  options->formatGiven = true;
  options->format = format;
  return true;
}

// The first non-option argument is the path and a later all-digit one is the stream number. For
// example, "cap.pcap 3 --udp" gives UDP stream 3, while a second number fails because numberGiven
// is already set.
bool ParseOptions(const Arguments& arguments, FollowStreamOptions* options) {
  for (const std::string& argument : arguments) {
    bool fits = true;
    if (argument == "--udp") options->stream.kind = TransportKind::Udp;
    else if (argument == "--hex") fits = SetFormat(options, FollowFormat::Hex);
    else if (argument == "--raw") fits = SetFormat(options, FollowFormat::Raw);
    else if (options->path.empty() && !IsOption(argument)) options->path = argument;
    else if (!options->numberGiven && ParseStreamNumber(argument, &options->stream.number)) options->numberGiven = true;
    else fits = false;
    if (!fits) return false;
  }
  return !options->path.empty() && options->numberGiven;
}

// count is the number of streams of that kind, so the highest number is count - 1. The count 0
// case is handled first, so the subtraction never wraps.
void ReportNoSuchStream(const std::string& path, StreamId stream, uint32_t count) {
  const char* kind = stream.kind == TransportKind::Tcp ? "TCP" : "UDP";
  if (count == 0) {
    std::fprintf(stderr, "zvcli: %s: there is no %s stream %u: the file holds no %s conversations\n", path.c_str(),
                 kind, stream.number, kind);
  } else {
    std::fprintf(stderr, "zvcli: %s: there is no %s stream %u: %s streams are numbered 0 to %u\n", path.c_str(),
                 kind, stream.number, kind, count - 1);
  }
}

}  // namespace

int RunFollowStreamCommand(const Arguments& arguments) {
  FollowStreamOptions options;
  FileCommandInput input;
  int exitCode = StartFileCommand(arguments, kUsage, ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  CaptureFileReader* reader = input.reader.get();

  StreamFollower follower(options.stream);
  ProgressLine progress("following a stream of " + options.path, true);
  uint64_t number = 0;
  // Progress counts every packet read, but only the packets the profile keeps reach the follower,
  // so stream numbers run over the kept packets.
  while (ZV_CATPURE_DATA_PACKET* packet = reader->Next()) {
    progress.Update(++number, *reader);
    if (input.profile.Keeps(packet)) follower.Add(packet);
  }
  uint32_t streams = follower.StreamCount();
  FollowedStream stream = follower.Finish();
  // Input problems are reported whether or not the stream is found, and their exit code wins over
  // kExitFailure.
  int readCode = ReportInputProblems(options.path, reader->Report());
  if (!stream.found) {
    ReportNoSuchStream(options.path, options.stream, streams);
    return readCode != kExitOk ? readCode : kExitFailure;
  }
  // Stdout is written only for a found stream; a failed write returns kExitWriteFailed even after
  // a read problem was reported.
  StdoutBuffer out;
  out.Write(FollowStreamText(stream, options.format));
  if (!out.Finish()) {
    std::fprintf(stderr, "zvcli: cannot write the stream: %s\n", std::strerror(out.Error()));
    return kExitWriteFailed;
  }
  return readCode;
}

// zvcli stats FILE: the traffic statistics an analysis window shows for the file, as
// text tables, after a count of every frame (those no decoder could take included).
// Every packet the capture-time pass keeps is counted from what the decoders reported. A file is not a live capture, so the "General" and "Size
// Distribution" counts (directions, frame sizes, rates) stay empty and are not printed.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/capture_input.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/progress_line.h"
#include "cli/statistics_tables.h"
#include "cli/stdout_buffer.h"
#include "engine/statistics/traffic_statistics.h"

namespace {

struct StatsOptions {
  std::string path;
};

bool ParseOptions(const Arguments& arguments, StatsOptions* options) {
  if (arguments.size() != 1 || IsOption(arguments[0])) return false;
  options->path = arguments[0];
  return true;
}

}  // namespace

int RunStatsCommand(const Arguments& arguments) {
  StatsOptions options;
  FileCommandInput input;
  int exitCode = StartFileCommand(arguments, "zvcli stats FILE", ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  CaptureFileReader* reader = input.reader.get();

  TRAFFIC_STATISTICS statistics;
  PsBuildProtocolStatistics(statistics.Protocols);
  ProgressLine progress("counting " + options.path, true);
  FrameTotals totals;
  uint64_t number = 0;
  while (ZV_CATPURE_DATA_PACKET* packet = reader->Next()) {
    PACKET_ANALYST_CONTEXT context;
    if (!input.filters.Captures(packet) || !input.profile.KeepsAnalyzed(packet, &context)) continue;
    if (!input.filters.Displays(packet, ++number)) continue;
    CountPacket(statistics, context, nullptr);
    const DWORD length = packet->Header.CapturedLength;
    ++totals.frames;
    totals.bytes += length;
    if (context.PathProtocols.empty()) {
      ++totals.undecodedFrames;
      totals.undecodedBytes += length;
    }
    progress.Update(totals.frames, *reader);
  }

  StdoutBuffer out;
  bool first = true;
  for (const TextTable& table : StatisticsTables(totals, statistics)) {
    if (!first) out.Write("\n");
    first = false;
    out.Write(table.Format());
  }
  if (!out.Finish()) {
    std::fprintf(stderr, "zvcli: cannot write the statistics: %s\n", std::strerror(out.Error()));
    return kExitWriteFailed;
  }
  return ReportInputProblems(options.path, reader->Report());
}

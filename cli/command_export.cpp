// zvcli export FILE --text OUT | --csv OUT: the text or CSV export of every packet of a
// capture file, written to a temporary file and renamed over OUT only when FILE was read
// to its end; an OUT that is FILE itself is refused.
#include <cstdio>
#include <string>

#include "cli/capture_input.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_command.h"
#include "cli/output_file.h"
#include "cli/progress_line.h"
#include "engine/export/packet_export.h"

namespace {

struct ExportOptions {
  std::string path;
  std::string output;
  PacketExportFormat format = PacketExportFormat::Text;
};

bool ParseOptions(const Arguments& arguments, ExportOptions* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    bool text = arguments[i] == "--text";
    if (text || arguments[i] == "--csv") {
      if (!options->output.empty() || i + 1 == arguments.size()) return false;
      options->format = text ? PacketExportFormat::Text : PacketExportFormat::Csv;
      options->output = arguments[++i];
    } else if (options->path.empty() && !IsOption(arguments[i])) {
      options->path = arguments[i];
    } else {
      return false;
    }
  }
  return !options->path.empty() && !options->output.empty();
}

}  // namespace

int RunExportCommand(const Arguments& arguments) {
  ExportOptions options;
  FileCommandInput input;
  int exitCode =
      StartFileCommand(arguments, "zvcli export FILE --text OUT | --csv OUT", ParseOptions, &options, &input);
  if (exitCode != kExitOk) return exitCode;
  CaptureFileReader* reader = input.reader.get();

  PacketExportWriter writer;
  if (RefuseOutputThatIsInput(options.path, options.output)) return kExitUsage;
  if (writer.Open(options.output, options.format) != PS_SUCCESS) {
    ReportCannotCreate(options.output);
    return kExitWriteFailed;
  }
  ProgressLine progress("exporting " + options.path, false);
  int number = 0;  // the export numbers packets from 0
  while (ZV_CATPURE_DATA_PACKET* packet = reader->Next()) {
    if (!input.Reads(packet)) continue;
    int current = number++;
    if (input.filters.Displays(packet, static_cast<uint64_t>(number))) writer.Add(current, packet);
    progress.Update(static_cast<uint64_t>(number), *reader);
  }
  if (reader->Report().stoppedEarly) {
    std::fprintf(stderr, "zvcli: %s: not written, since %s could not be read to its end; the file was not changed\n",
                 options.output.c_str(), options.path.c_str());
  } else if (writer.Finish() != PS_SUCCESS) {
    ReportWriteFailed(options.output);
    return kExitWriteFailed;
  }
  return ReportInputProblems(options.path, reader->Report());
}

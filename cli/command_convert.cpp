// zvcli convert IN OUT [-f EXPR]: copies the packets of a capture data file, pcap or
// pcapng file (told apart by their first bytes) into OUT, in the format OUT's extension
// names (.pcapng, .pcap or .cap, .zvd); any other name is refused before anything is read.
// With -f only the packets the capture filter keeps are copied.
// OUT is written to a temporary file and renamed into place, and only when IN was read to
// its end; an OUT that is IN itself is refused.
#include <cstdio>
#include <string>

#include "cli/capture_input.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/filters/filter_options.h"
#include "cli/output_file.h"
#include "cli/progress_line.h"
#include "engine/files/capture_file_saving.h"

namespace {

// Streams every packet into the writer and puts the file in place when the input was read
// to its end. kExitOk, kExitWriteFailed after printing why, or kExitBadFile (the input
// stopped early: the output is left as it was; ReportInputProblems says why).
int CopyPackets(CaptureFileReader& reader, const FilterOptions& filters, CaptureFileWriter& writer,
                const std::string& input, const std::string& output, uint64_t* count) {
  int status = writer.Open(output);
  if (status != PS_SUCCESS) {
    ReportCannotCreate(output);
    return kExitWriteFailed;
  }
  ProgressLine progress("converting " + input, false);
  *count = 0;
  while (ZV_CATPURE_DATA_PACKET* packet = reader.Next()) {
    if (!filters.Captures(packet)) continue;
    if (writer.Add(packet) != PS_SUCCESS) break;
    progress.Update(++*count, reader);
  }
  if (reader.Report().stoppedEarly) {
    std::fprintf(stderr, "zvcli: %s: not written, since %s could not be read to its end; the file was not changed\n",
                 output.c_str(), input.c_str());
    return kExitBadFile;  // the writer abandons its temporary file
  }
  if (writer.Report().mixedLinkTypes) {
    writer.Finish();  // abandons the temporary file
    std::fprintf(stderr, "zvcli: %s\n", MixedLinkTypesMessage(output, writer.Report()).c_str());
    return kExitUsage;
  }
  if (writer.Finish() != PS_SUCCESS) {
    ReportWriteFailed(output);
    return kExitWriteFailed;
  }
  return kExitOk;
}

void WarnAboutLeftOut(const std::string& output, const PcapWriteReport& report) {
  if (report.skippedNoLinkType != 0) {
    std::fprintf(stderr, "zvcli: %s: warning: %llu connection-monitor packets cannot be written to pcap or pcapng and were left out\n",
                 output.c_str(), static_cast<unsigned long long>(report.skippedNoLinkType));
  }
  if (report.skippedTooLong != 0) {
    std::fprintf(stderr, "zvcli: %s: warning: %llu frames longer than 262144 bytes were left out\n", output.c_str(),
                 static_cast<unsigned long long>(report.skippedTooLong));
  }
}

}  // namespace

int RunConvertCommand(const Arguments& givenArguments) {
  Arguments arguments = givenArguments;
  FilterOptions filters;
  if (!filters.Take(arguments, false) || arguments.size() != 2 || IsOption(arguments[0]) || IsOption(arguments[1])) {
    std::fprintf(stderr, "zvcli: usage: zvcli convert IN OUT [-f EXPR]\n");
    return kExitUsage;
  }
  int exitCode = filters.Compile();
  if (exitCode != kExitOk) return exitCode;
  const std::string& input = arguments[0];
  const std::string& output = arguments[1];
  const CaptureFileFormat format = CaptureFileFormatOfName(output);
  if (format == CaptureFileFormat::Unknown) {
    std::fprintf(stderr, "zvcli: %s\n", UnknownFormatMessage(output).c_str());
    return kExitUsage;
  }
  if (RefuseOutputThatIsInput(input, output)) return kExitUsage;
  std::unique_ptr<CaptureFileReader> reader;
  exitCode = OpenInputCapture(input, &reader);
  if (exitCode != kExitOk) return exitCode;

  uint64_t count = 0;
  CaptureFileWriter writer;
  exitCode = CopyPackets(*reader, filters, writer, input, output, &count);
  WarnAboutLeftOut(output, writer.Report());
  if (exitCode == kExitOk && count == 0 && format == CaptureFileFormat::DataFile) {
    std::fprintf(stderr, "zvcli: %s: no packets to write; no file was created\n", output.c_str());
  }
  int readCode = ReportInputProblems(input, reader->Report());
  return exitCode != kExitOk ? exitCode : readCode;
}

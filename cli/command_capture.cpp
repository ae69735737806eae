// zvcli capture -i DEVICE [-c COUNT] [-w FILE] [-f EXPR]: captures on one adapter and
// prints a packet list line for every frame as it arrives (ID from 1, time, source,
// destination, protocol, length, summary), until COUNT frames, Ctrl-C, or the adapter
// disappears. With -f only the frames the capture filter (libpcap's language) keeps count.
// With -w the frames are also written to FILE, in the format its extension names (.pcapng,
// .pcap or .cap, .zvd; any other name is refused), straight into FILE as the frames come:
// readable while it grows, what was captured kept if zvcli dies, and a file also when no
// frame came.
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/capture_queue.h"
#include "cli/cli_driver.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/filters/filter_options.h"
#include "cli/output_file.h"
#include "cli/stop_signal.h"
#include "cli/terminal_text.h"
#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/driver_connection.h"
#include "engine/capture/drop_counts.h"
#include "engine/capture/open_adapters.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/files/capture_file_saving.h"
#include "engine/packets/packet.h"
#include "engine/packets/packet_time_text.h"

namespace {

struct CaptureOptions {
  std::string device;
  uint64_t count = 0;  // 0: until stopped
  std::string outputPath;  // empty: print only
  FilterOptions filter;    // -f
};

bool ParseCount(const std::string& text, uint64_t* count) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *count = std::stoull(text);
  return *count > 0;
}

bool ParseOptions(const Arguments& arguments, CaptureOptions* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    bool hasValue = i + 1 < arguments.size();
    if (arguments[i] == "-i" && hasValue) {
      options->device = arguments[++i];
    } else if (arguments[i] == "-c" && hasValue) {
      if (!ParseCount(arguments[++i], &options->count)) return false;
    } else if (arguments[i] == "-w" && hasValue) {
      options->outputPath = arguments[++i];
    } else {
      return false;
    }
  }
  return !options->device.empty();
}

// Readable once Ctrl-C or SIGTERM came.
int gStopEvent = -1;

// The listed adapter with that device name; false when the driver lists none.
bool FindAdapter(const std::string& device, ZV_ADAPTER_INFO* found) {
  std::vector<ZV_ADAPTER_INFO> adapters;
  PsEnumerateAdapters(adapters);
  for (const ZV_ADAPTER_INFO& info : adapters) {
    if (device == info.AdapterDeviceName) {
      *found = info;
      return true;
    }
  }
  return false;
}

// A text from a frame, with its control bytes made harmless for the terminal.
std::string Printable(const char* text) {
  std::string shown(text);
  ReplaceControlBytes(shown.data(), shown.size());
  return shown;
}

void PrintPacketLine(uint64_t id, ZV_CATPURE_DATA_PACKET* packet) {
  static ZV_PACKET_SUMMARY summary;
  std::memset(&summary, 0, sizeof summary);
  bool summarised = PsGetPacketSummary(packet, &summary) == PS_SUCCESS;
  const char* unknown = "Unknown";
  char time[kPacketTimeTextSize];
  FormatPacketTime(packet->Header.TimeStamp, time);
  std::printf("%7llu  %s  %-21s  %-21s  %-10s %6u  %s\n", static_cast<unsigned long long>(id), time,
              Printable(summarised ? summary.Source : unknown).c_str(),
              Printable(summarised ? summary.Destination : unknown).c_str(),
              Printable(summarised ? summary.Protocol : unknown).c_str(), packet->Header.CapturedLength,
              Printable(summarised ? summary.Summary : unknown).c_str());
}

bool AdapterReadsEnded() {
  for (const ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) {
    if (block->ReadsEnded) return true;
  }
  return false;
}

enum class CaptureEnd { Count, Stopped, AdapterGone };

// Null once a write failed, which is reported: capturing goes on without the file.
CaptureFileWriter* StopWritingOnFailure(int status, CaptureFileWriter* writer, const std::string& path) {
  if (status == PS_SUCCESS) return writer;
  std::fprintf(stderr, "zvcli: writing \"%s\" failed (%s); capturing goes on without it\n", path.c_str(),
               LastWriteFailure());
  return nullptr;
}

// Prints (and, with a writer, writes) packets as they come until one of the ends;
// *printed counts them. Each batch reaches the file before the next wait, so the file is
// readable while it grows and keeps what was captured if zvcli is killed.
CaptureEnd PrintUntilDone(CaptureQueue& queue, const CaptureOptions& options, CaptureFileWriter* writer,
                          uint64_t* printed) {
  pollfd waits[2] = {{gStopEvent, POLLIN, 0}, {queue.ReadyDescriptor(), POLLIN, 0}};
  for (;;) {
    int ready = poll(waits, 2, 500);
    for (ZV_CATPURE_DATA_PACKET* packet : queue.Take()) {
      if ((options.count == 0 || *printed < options.count) && options.filter.Captures(packet)) {
        PrintPacketLine(++*printed, packet);
        if (writer != nullptr) writer = StopWritingOnFailure(writer->Add(packet), writer, options.outputPath);
      }
      PsDereferencePacket(packet);
    }
    if (writer != nullptr) writer = StopWritingOnFailure(writer->Flush(), writer, options.outputPath);
    std::fflush(stdout);
    if (options.count != 0 && *printed >= options.count) return CaptureEnd::Count;
    if (ready > 0 && waits[0].revents != 0) return CaptureEnd::Stopped;
    if (ready < 0 && errno != EINTR) return CaptureEnd::Stopped;
    if (AdapterReadsEnded()) return CaptureEnd::AdapterGone;
  }
}

// Opens the adapter for capture; the exit code on failure, already reported.
int StartAdapterCapture(const std::string& device) {
  ZV_ADAPTER_INFO adapter{};
  if (!FindAdapter(device, &adapter)) {
    std::fprintf(stderr, "zvcli: no adapter \"%s\" (see zvcli adapters)\n", device.c_str());
    return kExitFailure;
  }
  std::vector<ZV_ADAPTER_INFO> failures;
  PsSelectAdapters({adapter});
  if (PsStartCapture(failures) == PS_SUCCESS) return kExitOk;
  if (ReportMissingCaptureRight("on \"" + device + "\"")) return kExitNoPermission;
  std::fprintf(stderr, "zvcli: An error was occured while Zelvoran was opening \"%s\"adapter!\n",
               Printable(adapter.AdapterDescription).c_str());
  return kExitFailure;
}

// The frames lost, as tcpdump reports them: the kernel's count always, the interface's when
// it lost any, and our own.
void ReportDrops(const CaptureDropCounts& drops) {
  std::fprintf(stderr, "%llu packets dropped by kernel\n", static_cast<unsigned long long>(drops.kernel));
  if (drops.interface != 0) {
    std::fprintf(stderr, "%llu packets dropped by interface\n", static_cast<unsigned long long>(drops.interface));
  }
  std::fprintf(stderr, "%llu packets dropped by zvcli\n", static_cast<unsigned long long>(drops.engine));
}

// Puts the written file in place: the exit code.
int FinishOutput(CaptureFileWriter& writer, const std::string& path) {
  if (writer.Report().mixedLinkTypes) {
    writer.Finish();  // abandons the temporary file
    std::fprintf(stderr, "zvcli: %s\n", MixedLinkTypesMessage(path, writer.Report()).c_str());
    return kExitUsage;
  }
  if (writer.Finish() != PS_SUCCESS) {
    std::fprintf(stderr, "zvcli: cannot write \"%s\": %s\n", path.c_str(), LastWriteFailure());
    return kExitWriteFailed;
  }
  if (uint64_t left = writer.Report().skippedNoLinkType + writer.Report().skippedTooLong; left != 0) {
    std::fprintf(stderr, "zvcli: warning: %llu packets cannot be stored in a pcap or pcapng file and were left out\n",
                 static_cast<unsigned long long>(left));
  }
  return kExitOk;
}

int Capture(const CaptureOptions& options) {
  CaptureFileWriter writer;
  bool writing = !options.outputPath.empty();
  if (writing && CaptureFileFormatOfName(options.outputPath) == CaptureFileFormat::Unknown) {
    std::fprintf(stderr, "zvcli: %s\n", UnknownFormatMessage(options.outputPath).c_str());
    return kExitUsage;
  }
  if (int failed = StartAdapterCapture(options.device); failed != kExitOk) return failed;
  // Written in place, as it grows; opened only once the adapter captures, so a capture that
  // cannot start leaves an existing file of that name alone.
  if (writing && writer.Open(options.outputPath, WriteMode::InPlace) != PS_SUCCESS) {
    std::fprintf(stderr, "zvcli: cannot create \"%s\": %s\n", options.outputPath.c_str(), LastWriteFailure());
    PsStopCapture();
    return kExitWriteFailed;
  }
  uint64_t printed = 0;
  CaptureEnd end = CaptureEnd::Stopped;
  {
    CaptureQueue queue;
    if (queue.ReadyDescriptor() >= 0 && queue.Register() == PS_SUCCESS) {
      end = PrintUntilDone(queue, options, writing ? &writer : nullptr, &printed);
    }
  }
  CaptureDropCounts drops = OpenAdapterDropCounts();  // before stopping closes the adapters
  PsStopCapture();
  std::fprintf(stderr, "%llu %s captured\n", static_cast<unsigned long long>(printed),
               printed == 1 ? "packet" : "packets");
  ReportDrops(drops);
  int written = writing ? FinishOutput(writer, options.outputPath) : kExitOk;
  if (end == CaptureEnd::AdapterGone) {
    std::fprintf(stderr, "zvcli: \"%s\" has disappeared\n", options.device.c_str());
    return kExitFailure;
  }
  return written;
}

}  // namespace

int RunCaptureCommand(const Arguments& givenArguments) {
  Arguments arguments = givenArguments;
  CaptureOptions options;
  if (!options.filter.Take(arguments, false) || !ParseOptions(arguments, &options)) {
    std::fprintf(stderr, "zvcli: usage: zvcli capture -i DEVICE [-c COUNT] [-w FILE] [-f EXPR]\n");
    return kExitUsage;
  }
  if (int invalid = options.filter.Compile(); invalid != kExitOk) return invalid;
  gStopEvent = InstallStopSignals();
  if (gStopEvent < 0) return kExitFailure;
  if (StartEngineWithDriver() != PS_SUCCESS) return kExitFailure;
  int exitCode = Capture(options);
  PsCloseDriver();
  return exitCode;
}

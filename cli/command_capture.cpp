// zvcli capture -i DEVICE [-c COUNT]: captures on one adapter and prints a packet list
// line for every frame as it arrives (ID from 1, time, source, destination, protocol,
// length, summary), until COUNT frames, Ctrl-C, or the adapter disappears.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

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
#include "engine/adapter_enumeration.h"
#include "engine/analysis_pass.h"
#include "engine/capture_control.h"
#include "engine/driver_connection.h"
#include "engine/open_adapters.h"
#include "engine/packet.h"
#include "platform/time_utils.h"

namespace {

struct CaptureOptions {
  std::string device;
  uint64_t count = 0;  // 0: until stopped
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
    } else {
      return false;
    }
  }
  return !options->device.empty();
}

// Set from the signal handler; the only thing the handler does.
int gStopEvent = -1;

void RequestStop(int) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(gStopEvent, &one, sizeof one);
}

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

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

// Control bytes in texts that come from frames become ".", so that a frame cannot steer
// the terminal.
std::string Printable(const char* text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '.';
  }
  return shown;
}

std::string TimeText(const FILETIME& stamp) {
  zv::platform::UtcCalendar calendar{};
  uint64_t value = stamp.dwLowDateTime | uint64_t{stamp.dwHighDateTime} << 32;
  if (!zv::platform::FileTimeToUtcCalendar(value, &calendar)) calendar = {};
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d", calendar.year, calendar.month, calendar.day,
                calendar.hour, calendar.minute, calendar.second, calendar.millisecond);
  return text;
}

void PrintPacketLine(uint64_t id, ZV_CATPURE_DATA_PACKET* packet) {
  static ZV_PACKET_SUMMARY summary;
  std::memset(&summary, 0, sizeof summary);
  bool summarised = PsGetPacketSummary(packet, &summary) == PS_SUCCESS;
  const char* unknown = "Unknown";
  std::printf("%7llu  %s  %-21s  %-21s  %-10s %6u  %s\n", static_cast<unsigned long long>(id),
              TimeText(packet->Header.TimeStamp).c_str(),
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

// Prints packets as they come until one of the ends; *printed counts them.
CaptureEnd PrintUntilDone(CaptureQueue& queue, const CaptureOptions& options, uint64_t* printed) {
  pollfd waits[2] = {{gStopEvent, POLLIN, 0}, {queue.ReadyDescriptor(), POLLIN, 0}};
  for (;;) {
    int ready = poll(waits, 2, 500);
    for (ZV_CATPURE_DATA_PACKET* packet : queue.Take()) {
      if (options.count == 0 || *printed < options.count) PrintPacketLine(++*printed, packet);
      PsDereferencePacket(packet);
    }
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

int Capture(const CaptureOptions& options) {
  if (int failed = StartAdapterCapture(options.device); failed != kExitOk) return failed;
  uint64_t printed = 0;
  CaptureEnd end = CaptureEnd::Stopped;
  {
    CaptureQueue queue;
    if (queue.ReadyDescriptor() >= 0 && queue.Register() == PS_SUCCESS) end = PrintUntilDone(queue, options, &printed);
  }
  PsStopCapture();
  std::fprintf(stderr, "%llu packets captured\n", static_cast<unsigned long long>(printed));
  if (end != CaptureEnd::AdapterGone) return kExitOk;
  std::fprintf(stderr, "zvcli: \"%s\" has disappeared\n", options.device.c_str());
  return kExitFailure;
}

}  // namespace

int RunCaptureCommand(const Arguments& arguments) {
  CaptureOptions options;
  if (!ParseOptions(arguments, &options)) {
    std::fprintf(stderr, "zvcli: usage: zvcli capture -i DEVICE [-c COUNT]\n");
    return kExitUsage;
  }
  gStopEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (gStopEvent < 0) return kExitFailure;
  InstallStopSignals();
  if (StartEngineWithDriver() != PS_SUCCESS) return kExitFailure;
  int exitCode = Capture(options);
  PsCloseDriver();
  return exitCode;
}

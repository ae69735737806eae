// zvcli follow APP [-c N]: monitors an application and prints a line for each packet of
// its connections as it arrives (ID from 1, time, source, destination, direction,
// protocol, payload length, summary), until N packets or Ctrl-C. APP is the application's
// path; a name without "/" is looked up in PATH. Monitoring switched on here is switched
// off again at the end. At the end it tells how many packets the kernel and the driver
// dropped.
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli_driver.h"
#include "cli/commands.h"
#include "cli/connection_queue.h"
#include "cli/exit_codes.h"
#include "cli/stop_signal.h"
#include "cli/terminal_text.h"
#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_control.h"
#include "engine/connections/connection_packet.h"
#include "engine/connections/connection_texts.h"
#include "engine/dissection/analysis_pass.h"
#include "engine/packets/packet_time_text.h"

namespace {

struct FollowOptions {
  std::string application;
  uint64_t count = 0;  // 0: until stopped
};

bool ParseOptions(const Arguments& arguments, FollowOptions* options) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-c" && i + 1 < arguments.size()) {
      const std::string& text = arguments[++i];
      if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
      options->count = std::stoull(text);
      if (options->count == 0) return false;
    } else if (options->application.empty() && !arguments[i].empty() && arguments[i][0] != '-') {
      options->application = arguments[i];
    } else {
      return false;
    }
  }
  return !options->application.empty();
}

// The path an application's connections are known by: its executable with every link
// resolved. A name without "/" is searched in PATH; an application that is not found is
// taken as written.
std::string ApplicationPath(const std::string& application) {
  std::string candidate = application;
  if (application.find('/') == std::string::npos) {
    const char* path = std::getenv("PATH");
    std::string directories = path != nullptr ? path : "";
    for (size_t begin = 0; begin <= directories.size();) {
      size_t end = directories.find(':', begin);
      if (end == std::string::npos) end = directories.size();
      std::string file = directories.substr(begin, end - begin) + "/" + application;
      if (end > begin && access(file.c_str(), X_OK) == 0) {
        candidate = file;
        break;
      }
      begin = end + 1;
    }
  }
  char resolved[PATH_MAX];
  return realpath(candidate.c_str(), resolved) != nullptr ? std::string(resolved) : application;
}

std::string Printable(const char* text) {
  std::string shown(text);
  ReplaceControlBytes(shown.data(), shown.size());
  return shown;
}

const char* WayText(DWORD direction) {
  if (direction == ZV_DIRECTION_OUTGOING) return "Outgoing";
  if (direction == ZV_DIRECTION_INCOMING) return "Incoming";
  return "Unknown";
}

const char* MediumProtocol(DWORD medium) {
  if (medium == ZV_MEDIUM_CONNECTION_TCP) return "TCP";
  if (medium == ZV_MEDIUM_CONNECTION_UDP) return "UDP";
  if (medium == ZV_MEDIUM_CONNECTION_IP) return "IP";
  return "Unknown";
}

void PrintPacketLine(uint64_t id, CAPTURE_CONNECTION_PACKET* packet) {
  static ZV_PACKET_SUMMARY summary;
  std::memset(&summary, 0, sizeof summary);
  ZV_CONNECTION_RECORD record = ConnectionRecordOf(packet);
  std::string source = ConnectionEndpointPlainText(record.LocalAddress, record.LocalPort);
  std::string destination = ConnectionEndpointPlainText(record.RemoteAddress, record.RemotePort);
  std::string protocol = MediumProtocol(packet->Header.MediumType);
  std::string text = "Unknown";
  if (PsGetPacketSummary(packet, &summary) == PS_SUCCESS) {
    source = Printable(summary.Source);
    destination = Printable(summary.Destination);
    protocol = Printable(summary.Protocol);
    text = Printable(summary.Summary);
  }
  char time[kPacketTimeTextSize];
  FormatPacketTime(packet->Header.TimeStamp, time);
  std::printf("%7llu  %s  %-21s  %-21s  %-8s  %-10s %6u  %s\n", static_cast<unsigned long long>(id), time,
              source.c_str(), destination.c_str(), WayText(record.Direction), protocol.c_str(),
              ConnectionPayloadLength(packet), text.c_str());
}

// Prints the application's packets until the count or a stop; *printed counts them.
void PrintUntilDone(ConnectionQueue& queue, const std::string& application, uint64_t count, int stopEvent,
                    uint64_t* printed) {
  pollfd waits[2] = {{stopEvent, POLLIN, 0}, {queue.ReadyDescriptor(), POLLIN, 0}};
  for (;;) {
    int ready = poll(waits, 2, 500);
    for (CAPTURE_CONNECTION_PACKET* packet : queue.Take()) {
      bool ours = strcasecmp(std::string(ConnectionApplicationPath(packet)).c_str(), application.c_str()) == 0;
      if (ours && (count == 0 || *printed < count)) PrintPacketLine(++*printed, packet);
      PsDereferenceConnectionPacket(packet);
    }
    std::fflush(stdout);
    if (count != 0 && *printed >= count) return;
    if (ready > 0 && waits[0].revents != 0) return;
    if (ready < 0 && errno != EINTR) return;
  }
}

// What the driver could not deliver while following, as zvcli capture reports its drops.
void PrintLosses() {
  DWORD kernelDropped = 0;
  DWORD queueDropped = 0;
  if (PsGetConnectionPacketsLost(&kernelDropped, &queueDropped) != PS_SUCCESS) return;
  std::fprintf(stderr, "%u packets dropped by kernel\n", kernelDropped);
  std::fprintf(stderr, "%u packets dropped by driver\n", queueDropped);
}

int Follow(const std::string& application, uint64_t count, int stopEvent) {
  bool wasMonitored = false;
  if (PsQueryApplicationMonitored(application, &wasMonitored) != PS_SUCCESS) {
    std::fprintf(stderr, "zvcli: the driver does not monitor applications\n");
    return kExitFailure;
  }
  uint64_t printed = 0;
  {
    ConnectionQueue queue;
    if (queue.ReadyDescriptor() < 0 || queue.Register() != PS_SUCCESS) {
      std::fprintf(stderr, "zvcli: cannot receive connection packets\n");
      return kExitFailure;
    }
    PsMonitorApplication(application, true);
    std::fprintf(stderr, "following %s\n", application.c_str());
    PrintUntilDone(queue, application, count, stopEvent, &printed);
    if (!wasMonitored) PsMonitorApplication(application, false);
  }
  std::fprintf(stderr, "%llu packets followed\n", static_cast<unsigned long long>(printed));
  PrintLosses();
  return kExitOk;
}

}  // namespace

int RunFollowCommand(const Arguments& arguments) {
  FollowOptions options;
  if (!ParseOptions(arguments, &options)) {
    std::fprintf(stderr, "zvcli: usage: zvcli follow APP [-c COUNT]\n");
    return kExitUsage;
  }
  int stopEvent = InstallStopSignals();
  if (stopEvent < 0) return kExitFailure;
  if (StartEngineWithDriver() != PS_SUCCESS) return kExitFailure;
  int exitCode = Follow(ApplicationPath(options.application), options.count, stopEvent);
  PsCloseDriver();
  return exitCode;
}

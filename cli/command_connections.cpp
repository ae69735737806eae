// zvcli connections: the machine's connections as the connection monitor lists them,
// tidied (listeners marked, duplicate endpoints left out): kind, local and remote
// endpoint, TCP state, process id, owner, bytes sent and received.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_driver.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/text_table.h"
#include "engine/capture/driver_connection.h"
#include "engine/connections/connection_owner.h"
#include "engine/connections/connection_table.h"
#include "engine/connections/connection_texts.h"

namespace {

// The tidied table; false (reported) when the driver does not give it.
bool ReadConnections(std::vector<HOOKPROC_NETWORKCONNECTION>* entries) {
  DWORD count = 0;
  if (PsGetConnections(nullptr, &count, nullptr, nullptr) != PS_SUCCESS) {
    std::fprintf(stderr, "zvcli: the driver does not give its connection table\n");
    return false;
  }
  entries->assign(count, HOOKPROC_NETWORKCONNECTION{});
  if (count != 0 && PsGetConnections(entries->data(), &count, nullptr, nullptr) != PS_SUCCESS) {
    entries->clear();  // the table emptied between the two reads
  }
  PsTidyConnections(entries->data(), static_cast<DWORD>(entries->size()));
  return true;
}

std::vector<std::string> RowOf(const HOOKPROC_NETWORKCONNECTION& entry) {
  std::string owner;
  if (PsGetConnectionOwnerName(entry, &owner) != PS_SUCCESS) owner = "Unknown";
  bool tcp = entry.Kind == ZV_CONNECTION_TCP;
  return {ConnectionKindName(entry.Kind),
          ConnectionEndpointPlainText(entry.LocalAddress, entry.LocalPort),
          ConnectionEndpointPlainText(entry.RemoteAddress, entry.RemotePort),
          tcp ? ConnectionStateName(entry.State) : "",
          std::to_string(entry.ProcessId),
          owner,
          std::to_string(entry.BytesSent),
          std::to_string(entry.BytesReceived)};
}

}  // namespace

int RunConnectionsCommand(const Arguments& arguments) {
  if (!arguments.empty()) {
    std::fprintf(stderr, "zvcli: usage: zvcli connections\n");
    return kExitUsage;
  }
  if (StartEngineWithDriver() != PS_SUCCESS) return kExitFailure;
  std::vector<HOOKPROC_NETWORKCONNECTION> entries;
  bool read = ReadConnections(&entries);
  if (read) {
    TextTable table("Connections",
                    {{"Kind"}, {"Local"}, {"Remote"}, {"State"}, {"PID", true}, {"Owner"}, {"Sent", true},
                     {"Received", true}});
    for (const HOOKPROC_NETWORKCONNECTION& entry : entries) {
      if (entry.State != ZV_CONNECTION_HIDDEN) table.AddRow(RowOf(entry));
    }
    std::fputs(table.Format().c_str(), stdout);
  }
  PsCloseDriver();
  return read ? kExitOk : kExitFailure;
}

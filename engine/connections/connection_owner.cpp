/*
 * Finds the text shown for a connection's owner. The path comes from /proc, or from a driver
 * request by connection id. Otherwise the process name from the entry is used, "System", or a
 * name-and-id fallback. The entry's LookupByProcess and OwnerReference fields decide which sources
 * are tried and in what order.
 */
#include "engine/connections/connection_owner.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "platform/driver/driver_requests.h"

namespace {

std::string ProcessName(const HOOKPROC_NETWORKCONNECTION& entry) {
  // The fixed name field may lack a NUL, so its length is bounded by the field size.
  return std::string(entry.ProcessName, strnlen(entry.ProcessName, sizeof entry.ProcessName));
}

// The driver's answer to the owner-path request; false when it gives no bytes.
bool DriverOwnerPath(DWORD connectionId, std::string* path) {
  std::vector<char> area(kOwnerPathAreaLength, 0);
  DWORD returned = 0;
  if (!PsDriverRequest(DriverHandle(), zv::driver::kRequestConnectionOwnerPath, &connectionId, sizeof connectionId,
                       area.data(), static_cast<DWORD>(area.size()), &returned) ||
      returned == 0) {
    return false;
  }
  // The length is bounded by both the bytes returned and the area, so a reply without a NUL stays
  // inside the buffer.
  path->assign(area.data(), strnlen(area.data(), std::min<size_t>(returned, area.size())));
  return true;
}

std::string FallbackText(const HOOKPROC_NETWORKCONNECTION& entry) {
  char text[64 + sizeof entry.ProcessName];
  // "%ud" prints the id followed by a literal 'd'. Process 42 named "app" gives "app(42d,2a)".
  std::snprintf(text, sizeof text, "%s(%ud,%x)", ProcessName(entry).c_str(), entry.ProcessId, entry.ProcessId);
  return text;
}

}  // namespace

int PsGetProcessImagePath(DWORD processId, std::string* path) {
  if (path == nullptr) return PS_INVALID_PARAMETER;
  std::string link = "/proc/" + std::to_string(processId) + "/exe";
  std::vector<char> target(4096);
  ssize_t length = readlink(link.c_str(), target.data(), target.size());
  // A link filling the whole 4096-byte buffer may be truncated, so it is treated as failure.
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return PS_FAILURE;
  path->assign(target.data(), static_cast<size_t>(length));
  return PS_SUCCESS;
}

int PsGetConnectionOwnerName(const HOOKPROC_NETWORKCONNECTION& entry, std::string* text) {
  if (text == nullptr) return PS_INVALID_PARAMETER;
  std::string name = ProcessName(entry);
  // An entry without a name needs no driver, so it succeeds even when the driver is not ready.
  if (name.empty()) {
    *text = "Unknown";
    return PS_SUCCESS;
  }
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  // For driver-looked-up entries, a missing driver path falls back to the bare process name.
  if (entry.LookupByProcess == 0) {
    if (!DriverOwnerPath(entry.ConnectionId, text)) *text = name;
    return PS_SUCCESS;
  }
  if (PsGetProcessImagePath(entry.ProcessId, text) == PS_SUCCESS) return PS_SUCCESS;
  // Order: the /proc path first, then "System" by case-insensitive name, then the driver path if
  // the entry has a connection id and owner reference, else the fallback.
  if (strcasecmp(name.c_str(), "System") == 0) {
    *text = "System";
  } else if (entry.ConnectionId == 0 || entry.OwnerReference == 0 || !DriverOwnerPath(entry.ConnectionId, text)) {
    *text = FallbackText(entry);
  }
  return PS_SUCCESS;
}

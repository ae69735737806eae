/*
 * Sends connection control requests to the driver through PsDriverRequest, after RequireDriver has
 * confirmed it is ready. Inputs are built as packed byte vectors: connection ids and on/off flags
 * as DWORDs, and application paths as NUL-terminated text. Close and monitor requests ignore the
 * driver's answer. The two queries check that the driver returned a full reply before writing
 * their outputs.
 */
#include "engine/connections/connection_control.h"

#include <cstring>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "platform/driver/driver_requests.h"

namespace {

// The request's result and returned byte count are discarded; callers report PS_SUCCESS whatever
// the driver does.
void Request(DWORD code, const std::vector<BYTE>& input) {
  DWORD returned = 0;
  PsDriverRequest(DriverHandle(), code, input.data(), static_cast<DWORD>(input.size()), nullptr, 0, &returned);
}

void Append(std::vector<BYTE>& bytes, const void* data, size_t size) {
  const auto* begin = static_cast<const BYTE*>(data);
  bytes.insert(bytes.end(), begin, begin + size);
}

std::vector<BYTE> PathInput(const std::string& path) {
  std::vector<BYTE> input;
  // The size plus one copies the terminating NUL too. "/bin/x" becomes 7 bytes.
  Append(input, path.c_str(), path.size() + 1);
  return input;
}

}  // namespace

int PsCloseConnection(DWORD connectionId) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  std::vector<BYTE> input;
  // The input is just the DWORD id, 4 bytes.
  Append(input, &connectionId, sizeof connectionId);
  Request(zv::driver::kRequestCloseConnection, input);
  return PS_SUCCESS;
}

int PsMonitorConnection(DWORD connectionId, bool on) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  DWORD flag = on ? 1 : 0;
  std::vector<BYTE> input;
  Append(input, &connectionId, sizeof connectionId);
  // Layout: the id, then the flag, 8 bytes in all.
  Append(input, &flag, sizeof flag);
  Request(zv::driver::kRequestMonitorConnection, input);
  return PS_SUCCESS;
}

int PsMonitorApplication(const std::string& applicationPath, bool on) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  DWORD flag = on ? 1 : 0;
  std::vector<BYTE> input;
  // The flag comes first here, followed by the NUL-terminated path.
  Append(input, &flag, sizeof flag);
  std::vector<BYTE> path = PathInput(applicationPath);
  input.insert(input.end(), path.begin(), path.end());
  Request(zv::driver::kRequestMonitorApplication, input);
  return PS_SUCCESS;
}

int PsQueryApplicationMonitored(const std::string& applicationPath, bool* monitored) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  // The driver is checked before the output pointer, so a null pointer with no driver reports
  // PS_NOT_INITIALIZED.
  if (monitored == nullptr) return PS_INVALID_PARAMETER;
  std::vector<BYTE> input = PathInput(applicationPath);
  DWORD answer = 0;
  DWORD returned = 0;
  // A reply shorter than a DWORD counts as failure, and *monitored is left untouched.
  if (!PsDriverRequest(DriverHandle(), zv::driver::kRequestApplicationMonitored, input.data(),
                       static_cast<DWORD>(input.size()), &answer, sizeof answer, &returned) ||
      returned < sizeof answer) {
    return PS_FAILURE;
  }
  *monitored = answer != 0;
  return PS_SUCCESS;
}

int PsGetConnectionPacketsLost(DWORD* kernelDropped, DWORD* queueDropped) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  if (kernelDropped == nullptr || queueDropped == nullptr) return PS_INVALID_PARAMETER;
  zv::driver::ConnectionLossReply lost{};
  DWORD returned = 0;
  // No input; the reply must fill the whole ConnectionLossReply, or both outputs stay unchanged.
  if (!PsDriverRequest(DriverHandle(), zv::driver::kRequestConnectionPacketsLost, nullptr, 0, &lost, sizeof lost,
                       &returned) ||
      returned < sizeof lost) {
    return PS_FAILURE;
  }
  *kernelDropped = lost.KernelDropped;
  *queueDropped = lost.QueueDropped;
  return PS_SUCCESS;
}

/*
 * Gets the adapter list either from the settings store in driver mode 1 or from the capture driver
 * otherwise, and keeps the user's chosen adapters in a process-wide vector that PsSelectAdapters
 * refuses to change while adapters are open.
 */
#include "engine/capture/adapter_enumeration.h"

#include "engine/capture/adapter_list_walk.h"
#include "engine/capture/driver_connection.h"
#include "engine/capture/open_adapters.h"
#include "engine/capture/registry_adapters.h"
#include "engine/core/engine_state.h"
#include "platform/driver/driver_requests.h"

namespace {

std::vector<ZV_ADAPTER_INFO>& Selection() {
  static std::vector<ZV_ADAPTER_INFO> selection;
  return selection;
}

int EnumerateDriverList(std::vector<ZV_ADAPTER_INFO>& list) {
  // The buffer starts zero-filled, and WalkAdapterList is given the whole buffer size rather than
  // the returned count, so the walk sees zeros after the driver's data.
  std::vector<BYTE> buffer(kAdapterListBufferSize, 0);
  DWORD returned = 0;
  if (!PsDriverRequest(DriverHandle(), zv::driver::kRequestAdapterList, nullptr, 0, buffer.data(),
                       static_cast<DWORD>(buffer.size()), &returned)) {
    return PS_ENUMERATE_ADAPTERS_FAILED;
  }
  return WalkAdapterList(buffer.data(), buffer.size(), list);
}

}  // namespace

int PsEnumerateAdapters(std::vector<ZV_ADAPTER_INFO>& list) {
  if (int status = RequireDriver(); status != PS_SUCCESS) return status;
  return DriverMode() == 1 ? ReadRegistryAdapters(list) : EnumerateDriverList(list);
}

int PsSelectAdapters(const std::vector<ZV_ADAPTER_INFO>& list) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (!OpenAdapters().empty()) return PS_CAPTURE_RUNNING;
  Selection() = list;
  return PS_SUCCESS;
}

const std::vector<ZV_ADAPTER_INFO>& SelectedAdapters() { return Selection(); }

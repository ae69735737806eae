/*
 * Keeps the list of capture instances under InstanceLock and ties the adapters' capture mode to
 * it. Registering sets mode 1 on the open adapters, and removing the last instance sets mode 0.
 * PsDeliverPacket calls each callback while holding the lock, so a removal and its delete cannot
 * overlap a delivery.
 */
#include "engine/capture/capture_instances.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "engine/capture/driver_connection.h"
#include "engine/capture/open_adapters.h"
#include "engine/core/engine_state.h"
#include "platform/driver/driver_requests.h"

namespace {

// Guarded by InstanceLock.
std::vector<ZV_CAPTURE_INSTANCE*>& CaptureInstances() {
  static std::vector<ZV_CAPTURE_INSTANCE*> instances;
  return instances;
}

}  // namespace

int PsRegisterPacketListener(const ZV_CAPTURE_LISTENER* request, void* userData, ZV_CAPTURE_INSTANCE** instance) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (request == nullptr || request->Callback == nullptr || instance == nullptr) return PS_FAILURE;
  // On allocation failure this yields null instead of throwing, and the call reports
  // PS_INSUFFICIENT_MEMORY.
  auto* created = new (std::nothrow) ZV_CAPTURE_INSTANCE{request->Callback, request->Value, userData};
  if (created == nullptr) return PS_INSUFFICIENT_MEMORY;
  {
    std::lock_guard<std::mutex> lock(InstanceLock());
    CaptureInstances().push_back(created);
  }
  PsSetCaptureMode(1);  // outside the lock: a delivery in progress must not wait for the driver
  *instance = created;
  return PS_SUCCESS;
}

int PsUnregisterPacketListener(ZV_CAPTURE_INSTANCE* instance) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (instance == nullptr) return PS_NOT_FOUND;
  bool removed = false;
  bool empty = false;
  {
    std::lock_guard<std::mutex> lock(InstanceLock());
    std::vector<ZV_CAPTURE_INSTANCE*>& instances = CaptureInstances();
    auto found = std::find(instances.begin(), instances.end(), instance);
    if (found != instances.end()) {
      instances.erase(found);
      // The instance is freed under the lock, so no delivery on the capture thread can still be
      // calling it.
      delete instance;
      removed = true;
    }
    // Emptiness is checked even when nothing was removed, so passing an unknown instance while the
    // list is empty still sets mode 0.
    empty = instances.empty();
  }
  if (empty) PsSetCaptureMode(0);
  return removed ? PS_SUCCESS : PS_NOT_FOUND;
}

int PsDeliverPacket(ZV_CATPURE_DATA_PACKET* packet) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  std::lock_guard<std::mutex> lock(InstanceLock());
  for (ZV_CAPTURE_INSTANCE* instance : CaptureInstances()) instance->Callback(instance->UserData, packet);
  return PS_SUCCESS;
}

int PsSetCaptureMode(DWORD value) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  // Each adapter's result is dropped; blocks that are not open are refused by
  // PsSetAdapterCaptureMode.
  for (ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) PsSetAdapterCaptureMode(block, value);
  return PS_SUCCESS;
}

int PsSetAdapterCaptureMode(ZV_ADAPTER_OPEN_BLOCK* block, DWORD value) {
  if (!EngineReady()) return PS_NOT_INITIALIZED;
  if (block == nullptr || block->Open == 0) return PS_DRIVER_REFUSED;
  DWORD returned = 0;
  // The mode is sent as the request's DWORD input, and nothing is read back.
  bool accepted = PsDriverRequest(block->Device, zv::driver::kRequestCaptureMode, &value, sizeof value, nullptr, 0,
                                  &returned);
  return accepted ? PS_SUCCESS : PS_FAILURE;
}

bool HasCaptureInstances() {
  std::lock_guard<std::mutex> lock(InstanceLock());
  return !CaptureInstances().empty();
}

/*
 * Adds up each open adapter's own drop counter and the driver's kernel and interface drop counts.
 */
#include "engine/capture/drop_counts.h"

#include "engine/capture/driver_connection.h"
#include "engine/capture/open_adapters.h"
#include "platform/driver/driver_requests.h"

CaptureDropCounts OpenAdapterDropCounts() {
  CaptureDropCounts counts;
  for (const ZV_ADAPTER_OPEN_BLOCK* block : OpenAdapters()) {
    counts.engine += block->DroppedFrames;
    zv::driver::DropCountsReply reply{};
    DWORD returned = 0;
    // An adapter whose driver refuses or answers short adds only its engine count.
    if (PsDriverRequest(block->Device, zv::driver::kRequestDropCounts, nullptr, 0, &reply, sizeof reply, &returned) &&
        returned == sizeof reply) {
      counts.kernel += reply.KernelDropped;
      counts.interface += reply.InterfaceDropped;
    }
  }
  return counts;
}

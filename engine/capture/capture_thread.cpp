#include "engine/capture/capture_thread.h"

#include <poll.h>

#include <cerrno>

#include "engine/capture/capture_instances.h"
#include "engine/packets/packet.h"

namespace {

// Reads taken from one adapter before the others get their turn.
constexpr int kReadsPerTurn = 64;
constexpr short kWaitEvents = POLLIN;
constexpr short kDeviceGoneEvents = POLLNVAL;

void DeliverReadBuffer(ZV_ADAPTER_OPEN_BLOCK* block) {
  ZV_CATPURE_DATA_PACKET* packet = PsCreatePacket(block, block->ReadBuffer.data(), block->BytesReturned);
  if (packet == nullptr) {
    ++block->DroppedFrames;  // no memory for the record: the frame is lost, and counted
    return;
  }
  PsDeliverPacket(packet);
  PsDereferencePacket(packet);
}

void EndReads(ZV_ADAPTER_OPEN_BLOCK* block, pollfd& wait) {
  block->ReadsEnded = true;
  wait.fd = -1;  // poll leaves negative descriptors out
}

// Completes the reads waiting on one adapter; a failed read is simply started again.
void ReadAdapter(ZV_ADAPTER_OPEN_BLOCK* block, pollfd& wait) {
  if ((wait.revents & kDeviceGoneEvents) != 0) return EndReads(block, wait);
  for (int turn = 0; turn < kReadsPerTurn; ++turn) {
    uint32_t bytes = 0;
    zv::driver::ReadResult result =
        zv::driver::ReadFrame(block->Device, block->ReadBuffer.data(), static_cast<uint32_t>(block->ReadBuffer.size()), &bytes);
    block->BytesReturned = bytes;
    if (result == zv::driver::ReadResult::Gone) return EndReads(block, wait);
    if (result != zv::driver::ReadResult::Frame) return;
    if (bytes != 0) DeliverReadBuffer(block);
  }
}

// The longest wait any adapter allows before it is read again; -1 for none.
int WaitLimit(const std::vector<ZV_ADAPTER_OPEN_BLOCK*>& adapters, const std::vector<pollfd>& waits) {
  int limit = -1;
  for (size_t k = 1; k < waits.size(); ++k) {
    if (waits[k].fd < 0) continue;
    int interval = zv::driver::DeviceRecheckInterval(adapters[k - 1]->Device);
    if (interval >= 0 && (limit < 0 || interval < limit)) limit = interval;
  }
  return limit;
}

}  // namespace

void CaptureThreadProc(std::vector<ZV_ADAPTER_OPEN_BLOCK*> adapters, int stopDescriptor) {
  if (adapters.empty()) return;
  std::vector<pollfd> waits;
  waits.push_back(pollfd{stopDescriptor, kWaitEvents, 0});
  for (ZV_ADAPTER_OPEN_BLOCK* block : adapters) {
    waits.push_back(pollfd{zv::driver::DevicePollDescriptor(block->Device), kWaitEvents, 0});
  }
  for (;;) {
    int limit = WaitLimit(adapters, waits);
    int ready = poll(waits.data(), waits.size(), limit);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || waits[0].revents != 0) return;
    for (size_t k = 1; k < waits.size(); ++k) {
      bool recheck = ready == 0 && waits[k].fd >= 0 && zv::driver::DeviceRecheckInterval(adapters[k - 1]->Device) >= 0;
      if (waits[k].revents != 0 || recheck) ReadAdapter(adapters[k - 1], waits[k]);
    }
  }
}

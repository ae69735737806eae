#include "cli/capture_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "engine/capture/capture_instances.h"
#include "engine/packets/packet.h"

CaptureQueue::CaptureQueue() : ready_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CaptureQueue::~CaptureQueue() {
  if (instance_ != nullptr) PsUnregisterPacketListener(instance_);
  for (ZV_CATPURE_DATA_PACKET* packet : Take()) PsDereferencePacket(packet);
  if (ready_ >= 0) close(ready_);
}

int CaptureQueue::Register() {
  ZV_CAPTURE_LISTENER request{&CaptureQueue::OnPacket, 0};
  return PsRegisterPacketListener(&request, this, &instance_);
}

int CaptureQueue::OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet) {
  auto* queue = static_cast<CaptureQueue*>(userData);
  PsReferencePacket(packet);
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> lock(queue->mutex_);
    wasEmpty = queue->packets_.empty();
    queue->packets_.push_back(packet);
  }
  if (wasEmpty) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(queue->ready_, &one, sizeof one);
  }
  return 0;
}

std::vector<ZV_CATPURE_DATA_PACKET*> CaptureQueue::Take() {
  std::vector<ZV_CATPURE_DATA_PACKET*> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t count = 0;
  [[maybe_unused]] ssize_t got = read(ready_, &count, sizeof count);
  taken.swap(packets_);
  return taken;
}

#include "cli/connection_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_packet.h"

ConnectionQueue::ConnectionQueue() : ready_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

ConnectionQueue::~ConnectionQueue() {
  if (registered_) PsUnregisterConnectionListener(&ConnectionQueue::OnPacket);
  for (CAPTURE_CONNECTION_PACKET* packet : Take()) PsDereferenceConnectionPacket(packet);
  if (ready_ >= 0) close(ready_);
}

int ConnectionQueue::Register() {
  int status = PsRegisterConnectionListener(&ConnectionQueue::OnPacket, this);
  registered_ = status == PS_SUCCESS;
  return status;
}

int ConnectionQueue::OnPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet) {
  auto* queue = static_cast<ConnectionQueue*>(userData);
  PsReferenceConnectionPacket(packet);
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

std::vector<CAPTURE_CONNECTION_PACKET*> ConnectionQueue::Take() {
  std::vector<CAPTURE_CONNECTION_PACKET*> taken;
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t count = 0;
  [[maybe_unused]] ssize_t got = read(ready_, &count, sizeof count);
  taken.swap(packets_);
  return taken;
}

/*
 * Gathers connection packets handed to a listener callback, possibly from another thread. OnPacket
 * references each packet, appends it under the mutex, then wakes WaitFor. Packets returns a copy
 * of the list taken under the lock, and the destructor drops every reference that OnPacket took.
 */
#include "tests/engine/connections/connection_collector.h"

#include "engine/connections/connection_packet.h"

ConnectionCollector::~ConnectionCollector() {
  for (CAPTURE_CONNECTION_PACKET* packet : packets_) PsDereferenceConnectionPacket(packet);
}

int ConnectionCollector::OnPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet) {
  auto* self = static_cast<ConnectionCollector*>(userData);
  // The reference keeps the packet alive after the side that delivered it lets go of its own.
  PsReferenceConnectionPacket(packet);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->packets_.push_back(packet);
  }
  self->arrived_.notify_all();
  return 0;
}

bool ConnectionCollector::WaitFor(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, limit, [&] { return packets_.size() >= count; });
}

std::vector<CAPTURE_CONNECTION_PACKET*> ConnectionCollector::Packets() {
  std::lock_guard<std::mutex> lock(mutex_);
  return packets_;
}

std::string PayloadText(const CAPTURE_CONNECTION_PACKET* packet) {
  const BYTE* payload = ConnectionPayload(packet);
  return std::string(reinterpret_cast<const char*>(payload), ConnectionPayloadLength(packet));
}

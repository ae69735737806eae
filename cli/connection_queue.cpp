/*
 * Links the connection-listener callback to the command's thread. OnPacket takes a reference to
 * each packet and pushes it into handoff_, Take hands the packets over, and the destructor
 * releases any that were never taken.
 */
#include "cli/connection_queue.h"

#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_packet.h"

ConnectionQueue::~ConnectionQueue() {
  if (registered_) PsUnregisterConnectionListener(&ConnectionQueue::OnPacket);
  for (CAPTURE_CONNECTION_PACKET* packet : Take()) PsDereferenceConnectionPacket(packet);
}

int ConnectionQueue::Register() {
  int status = PsRegisterConnectionListener(&ConnectionQueue::OnPacket, this);
  // registered_ lets the destructor unregister only when registration succeeded.
  registered_ = status == PS_SUCCESS;
  return status;
}

int ConnectionQueue::OnPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet) {
  auto* queue = static_cast<ConnectionQueue*>(userData);
  PsReferenceConnectionPacket(packet);
  queue->handoff_.Push(packet);
  return 0;
}

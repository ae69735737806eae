/*
 * Owns a capture listener whose callback hands each packet, with an added reference, to a
 * PacketHandoff. The destructor unregisters before it drains the queue, then drops each leftover
 * reference.
 */
#include "cli/capture_queue.h"

#include "engine/capture/capture_instances.h"
#include "engine/packets/packet.h"

CaptureQueue::~CaptureQueue() {
  if (instance_ != nullptr) PsUnregisterPacketListener(instance_);
  for (ZV_CATPURE_DATA_PACKET* packet : Take()) PsDereferencePacket(packet);
}

int CaptureQueue::Register() {
  ZV_CAPTURE_LISTENER request{&CaptureQueue::OnPacket, 0};
  return PsRegisterPacketListener(&request, this, &instance_);
}

int CaptureQueue::OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet) {
  auto* queue = static_cast<CaptureQueue*>(userData);
  // The reference keeps the packet alive until whoever calls Take dereferences it.
  PsReferencePacket(packet);
  queue->handoff_.Push(packet);
  return 0;
}

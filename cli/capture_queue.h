// A capture instance for zvcli: the capture thread's callback takes a reference to each
// packet and queues it; the command's own thread takes them from the queue.
#pragma once

#include <vector>

#include "cli/packet_handoff.h"
#include "sdk/zvsdk.h"

class CaptureQueue {
 public:
  CaptureQueue() = default;
  ~CaptureQueue();  // unregisters and releases what is still queued
  CaptureQueue(const CaptureQueue&) = delete;
  CaptureQueue& operator=(const CaptureQueue&) = delete;

  int Register();
  // Readable while packets wait; -1 when no descriptor could be made.
  int ReadyDescriptor() const { return handoff_.ReadyDescriptor(); }
  // The waiting packets, oldest first; each holds the queue's reference.
  std::vector<ZV_CATPURE_DATA_PACKET*> Take() { return handoff_.Take(); }

 private:
  static int OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet);

  ZV_CAPTURE_INSTANCE* instance_ = nullptr;
  PacketHandoff handoff_;
};

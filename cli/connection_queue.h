// A connection listener for zvcli: the monitor thread's callback takes a reference to each
// connection packet and queues it; the command's own thread takes them from the queue.
#pragma once

#include <vector>

#include "cli/packet_handoff.h"
#include "sdk/zvsdk.h"

class ConnectionQueue {
 public:
  ConnectionQueue() = default;
  ~ConnectionQueue();  // unregisters and releases what is still queued
  ConnectionQueue(const ConnectionQueue&) = delete;
  ConnectionQueue& operator=(const ConnectionQueue&) = delete;

  int Register();
  // Readable while packets wait; -1 when no descriptor could be made.
  int ReadyDescriptor() const { return handoff_.ReadyDescriptor(); }
  // The waiting packets, oldest first; each holds the queue's reference.
  std::vector<CAPTURE_CONNECTION_PACKET*> Take() { return handoff_.Take(); }

 private:
  static int OnPacket(void* userData, CAPTURE_CONNECTION_PACKET* packet);

  bool registered_ = false;
  PacketHandoff handoff_;
};

// Hands packets from a delivering thread (capture or connection monitor) to a command's
// own thread: a locked list and a descriptor that is readable while packets wait.
#pragma once

#include <mutex>
#include <vector>

#include "sdk/zvsdk.h"

class PacketHandoff {
 public:
  PacketHandoff();
  ~PacketHandoff();  // closes the descriptor; the owner releases what is still queued
  PacketHandoff(const PacketHandoff&) = delete;
  PacketHandoff& operator=(const PacketHandoff&) = delete;

  // Queues a packet whose reference the caller passes on.
  void Push(ZV_CATPURE_DATA_PACKET* packet);
  // Readable while packets wait; -1 when no descriptor could be made.
  int ReadyDescriptor() const { return ready_; }
  // The waiting packets, oldest first, each with its reference.
  std::vector<ZV_CATPURE_DATA_PACKET*> Take();

 private:
  int ready_ = -1;
  std::mutex mutex_;
  std::vector<ZV_CATPURE_DATA_PACKET*> packets_;
};

// A capture instance for zvcli: the capture thread's callback takes a reference to each
// packet and queues it; the command's own thread takes them from the queue.
#pragma once

#include <mutex>
#include <vector>

#include "sdk/zvsdk.h"

class CaptureQueue {
 public:
  CaptureQueue();
  ~CaptureQueue();  // unregisters and releases what is still queued
  CaptureQueue(const CaptureQueue&) = delete;
  CaptureQueue& operator=(const CaptureQueue&) = delete;

  int Register();
  // Readable while packets wait; -1 when no descriptor could be made.
  int ReadyDescriptor() const { return ready_; }
  // The waiting packets, oldest first; each holds the queue's reference.
  std::vector<ZV_CATPURE_DATA_PACKET*> Take();

 private:
  static int OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet);

  ZV_CAPTURE_INSTANCE* instance_ = nullptr;
  int ready_ = -1;
  std::mutex mutex_;
  std::vector<ZV_CATPURE_DATA_PACKET*> packets_;
};

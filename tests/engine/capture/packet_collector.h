// A capture instance for tests: takes a reference to every packet it is handed, as an
// analysis window's queue does, and lets the test wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/zvsdk.h"

class PacketCollector {
 public:
  // Keeps only packets for which `wanted` is true (all when empty).
  explicit PacketCollector(std::string name = {}, std::function<bool(const ZV_CATPURE_DATA_PACKET*)> wanted = {});
  ~PacketCollector();  // unregisters and releases every packet it holds
  PacketCollector(const PacketCollector&) = delete;
  PacketCollector& operator=(const PacketCollector&) = delete;

  int Register();
  int Unregister();
  ZV_CAPTURE_INSTANCE* Instance() const { return instance_; }

  // Waits until at least `count` packets are held; false on time-out.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  std::vector<ZV_CATPURE_DATA_PACKET*> Packets();
  // Releases the held packets.
  void Release();

  // Every callback of every collector appends "<name>:<packet address>" here, in order.
  static std::vector<std::string> CallOrder();
  static void ClearCallOrder();

 private:
  static int OnPacket(void* userData, ZV_CATPURE_DATA_PACKET* packet);

  std::string name_;
  std::function<bool(const ZV_CATPURE_DATA_PACKET*)> wanted_;
  ZV_CAPTURE_INSTANCE* instance_ = nullptr;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<ZV_CATPURE_DATA_PACKET*> packets_;
};

// The frame bytes of a packet.
std::vector<BYTE> FrameOf(const ZV_CATPURE_DATA_PACKET* packet);
uint64_t TimeStampOf(const ZV_CATPURE_DATA_PACKET* packet);

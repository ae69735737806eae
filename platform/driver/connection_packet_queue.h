// Connection packets waiting to be read from the main device, and how a read turns them
// into the chained records of connection_records.h.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/driver/capture_driver.h"
#include "platform/driver/connection_records.h"
#include "platform/event.h"

namespace zv::driver {

// One packet of a monitored connection as a backend saw it.
struct ConnectionPacket {
  uint64_t fileTime = 0;
  uint32_t medium = ZV_MEDIUM_CONNECTION_TCP;
  uint32_t localAddress = 0;  // network order
  uint32_t remoteAddress = 0;
  uint16_t localPort = 0;     // network order
  uint16_t remotePort = 0;
  uint32_t processId = 0;
  uint32_t direction = ZV_DIRECTION_INCOMING;
  uint32_t connectionId = 0;
  std::string applicationPath;
  std::vector<uint8_t> payload;
};

// The path area of a record: the path cut to kOwnerPathAreaLength - 1 bytes at a
// character boundary, its NUL, padded with zeros to a multiple of 4 bytes.
std::vector<uint8_t> PathArea(const std::string& path);

// Bytes one packet takes in a read buffer.
size_t ConnectionRecordSize(const ConnectionPacket& packet);

// Safe from any thread. The descriptor is readable while packets wait.
class ConnectionPacketQueue {
 public:
  // At most this many payload bytes wait; packets beyond are dropped and counted.
  // Monitored loopback traffic comes at up to a few GB/s: room for a fraction of a second
  // of it while the reading thread waits for a CPU.
  static constexpr size_t kMaximumWaiting = 256 * 1024 * 1024;

  void Push(ConnectionPacket packet);
  int PollDescriptor() const { return ready_.Fd(); }
  // Fills the buffer with as many waiting packets as fit, chained in arrival order. A
  // packet too long for an empty buffer has its payload cut to fit. NoFrame when none wait.
  ReadResult Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead);
  uint64_t Dropped();
  void Clear();

 private:
  std::mutex mutex_;
  std::deque<ConnectionPacket> waiting_;
  size_t waitingBytes_ = 0;
  uint64_t dropped_ = 0;
  zv::platform::ManualResetEvent ready_;
};

}  // namespace zv::driver

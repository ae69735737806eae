// Answers to device-control requests, the same for every backend.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/driver/driver_backend.h"

namespace zv::driver {

// Filter switches and tables handed to the main device, kept by request code.
class KeptRequests {
 public:
  void Keep(uint32_t code, std::vector<uint8_t> bytes);
  std::vector<uint8_t> Kept(uint32_t code) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::map<uint32_t, std::vector<uint8_t>> requests_;
};

struct RequestBuffers {
  const uint8_t* in;
  uint32_t inLength;
  uint8_t* out;
  uint32_t outLength;
  uint32_t* bytesReturned;  // never null here
};

// The input may overlap the output (the address query uses one buffer for both).
bool AnswerMainDeviceRequest(Backend& backend, KeptRequests& kept, uint32_t code, const RequestBuffers& buffers);
bool AnswerAdapterDeviceRequest(AdapterDevice& device, uint32_t code, const RequestBuffers& buffers);

class ConnectionTracker;
// The connection requests (kRequestConnectionTableSize to kRequestMonitorConnection).
bool IsConnectionRequest(uint32_t code);
bool AnswerConnectionRequest(ConnectionTracker& tracker, uint32_t code, const RequestBuffers& buffers);

}  // namespace zv::driver

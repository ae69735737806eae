// Capturing the traffic of monitored connections: one libpcap handle on every up Ethernet
// interface and on loopback, all with one kernel filter, read by a thread of its own that
// hands each TCP or UDP segment over IPv4 to a handler.
#pragma once

#include <pcap/pcap.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace zv::driver {

struct CapturedSegment {
  uint64_t fileTime = 0;
  uint8_t protocol = 0;  // IPPROTO_TCP or IPPROTO_UDP
  uint32_t source = 0;   // addresses and ports in network order
  uint32_t destination = 0;
  uint16_t sourcePort = 0;
  uint16_t destinationPort = 0;
  uint32_t sequence = 0;  // TCP only, host order
  bool synchronize = false;  // TCP only: the SYN flag
  const uint8_t* payload = nullptr;
  uint32_t payloadLength = 0;
};

// The transport segment of an Ethernet frame (untagged or with one VLAN tag), IPv4 and not
// a later fragment; false for anything else or when the frame is cut short.
bool ParseSegment(const uint8_t* frame, uint32_t length, CapturedSegment* segment);

class LiveConnectionCapture {
 public:
  using Handler = std::function<void(const CapturedSegment& segment)>;

  explicit LiveConnectionCapture(Handler handler);
  ~LiveConnectionCapture();
  LiveConnectionCapture(const LiveConnectionCapture&) = delete;
  LiveConnectionCapture& operator=(const LiveConnectionCapture&) = delete;

  // Captures what the libpcap filter expression selects; an empty expression stops
  // capturing. False when no interface could be captured on or the expression does not
  // compile.
  bool SetFilter(const std::string& expression);
  // Hands every frame captured so far to the handler before returning. Before the filter
  // changes, captured frames are handed over too.
  void Flush();
  // Frames the kernel dropped because they were not read in time, since the first capture.
  uint64_t Dropped();

 private:
  bool Open();
  void Close();
  uint64_t DroppedByOpenLocked();
  bool ApplyFilter(const std::string& expression);
  // Hands every frame waiting in the kernel's buffers to the handler.
  void DrainLocked();
  void Run();
  static void OnFrame(u_char* user, const pcap_pkthdr* header, const u_char* bytes);

  Handler handler_;
  std::mutex mutex_;
  std::vector<pcap_t*> handles_;
  std::string expression_;
  uint64_t droppedByClosed_ = 0;
  std::thread thread_;
  zv::platform::ManualResetEvent stop_;
};

}  // namespace zv::driver

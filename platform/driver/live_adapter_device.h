// An adapter device of the live backend: one libpcap handle on the interface, in
// immediate mode, read without blocking. Capture mode 0 installs a filter that lets
// nothing through; mode 1 lets everything through and makes an Ethernet interface
// promiscuous. Frames have the medium of the interface's link type (the any device gives
// Linux cooked v2, as tcpdump -i any); only Ethernet interfaces answer address queries.
#pragma once

#include <pcap/pcap.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/driver/driver_backend.h"
#include "platform/driver/link_type_medium.h"

namespace zv::driver {

// The read buffer size the frames must fit, with their capture header.
constexpr uint32_t kLiveReadBufferSize = 131072;

class LiveAdapterDevice : public AdapterDevice {
 public:
  // Null on failure, with the reason set.
  static std::shared_ptr<LiveAdapterDevice> Open(const std::string& name);
  ~LiveAdapterDevice() override;

  int PollDescriptor() const override { return pollFd_; }
  int RecheckInterval() override;
  ReadResult Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) override;
  bool Write(const uint8_t* frame, uint32_t length) override;
  bool SetCaptureMode(uint32_t mode) override;
  uint32_t Medium() const override { return MediumOfLinkType(linkType_); }
  bool ReadHardwareAddress(bool permanent, HardwareAddress* address) override;
  bool ReadDropCounts(DropCountsReply* counts) override;

 private:
  LiveAdapterDevice(std::string name, pcap_t* handle, int interfaceIndex, DWORD linkType);
  bool Activate();
  bool InstallFilter(bool deliver);
  bool SetPromiscuous(bool on);
  ReadResult ReadFailure();
  bool InterfaceGone() const;

  const std::string name_;
  pcap_t* const handle_;
  const int interfaceIndex_;
  const DWORD linkType_;  // LINKTYPE_ value
  int pollFd_ = -1;
  bool nanosecondStamps_ = false;
  std::mutex mutex_;  // one libpcap call at a time on the handle
  bool delivering_ = false;
  bool promiscuous_ = false;
  bool gone_ = false;
};

}  // namespace zv::driver

// An adapter device of the emulated driver. While its capture mode is 1 it delivers the
// adapter's frames from the description file, in order and once per device, then the
// frames that other devices sent to it; while the mode is 0 it delivers nothing (frames
// sent to it are lost, the file's frames wait).
#pragma once

#include <pcap/pcap.h>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/driver/emulated_config.h"
#include "platform/event.h"

namespace zv::driver {

class EmulatedWorld;

class EmulatedAdapterDevice : public AdapterDevice {
 public:
  EmulatedAdapterDevice(const EmulatedAdapter& adapter, std::shared_ptr<EmulatedWorld> world);
  ~EmulatedAdapterDevice() override;

  int PollDescriptor() const override { return ready_.Fd(); }
  ReadResult Read(uint8_t* buffer, uint32_t size, uint32_t* bytesRead) override;
  bool Write(const uint8_t* frame, uint32_t length) override;
  bool SetCaptureMode(uint32_t mode) override;
  uint32_t Medium() const override { return adapter_.medium; }
  bool ReadHardwareAddress(bool permanent, HardwareAddress* address) override;

  const std::string& DeviceName() const { return adapter_.facts.deviceName; }
  uint32_t CaptureMode();
  // A frame another device sent to this one.
  void Receive(const uint8_t* frame, uint32_t length);
  // The adapter was taken away: reads end, the descriptor becomes readable.
  void MarkGone();

 private:
  bool NextSourceFrame(uint8_t* buffer, uint32_t size, uint32_t* bytesRead);
  bool NextReplayFrame(uint8_t* buffer, uint32_t size, uint32_t* bytesRead);
  void CloseReplay();

  const EmulatedAdapter adapter_;
  const std::shared_ptr<EmulatedWorld> world_;
  zv::platform::ManualResetEvent ready_;
  std::mutex mutex_;
  uint32_t mode_ = 0;
  size_t nextSource_ = 0;
  pcap_t* replay_ = nullptr;
  std::deque<std::vector<uint8_t>> received_;
  bool gone_ = false;
  bool goneReported_ = false;
};

}  // namespace zv::driver

// What the emulated driver's devices share: the adapters as described, which are bound or
// taken away, the open adapter devices, the request log and the file of sent frames.
#pragma once

#include <pcap/pcap.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/driver/driver_observation.h"
#include "platform/driver/emulated_config.h"

namespace zv::driver {

class EmulatedAdapterDevice;

class EmulatedWorld {
 public:
  explicit EmulatedWorld(EmulatedConfig config);
  ~EmulatedWorld();

  const EmulatedConfig& Config() const { return config_; }
  // The adapter of that device name unless it was taken away; null otherwise.
  const EmulatedAdapter* FindAdapter(const std::string& deviceName);
  // The adapters not taken away, in file order.
  std::vector<AdapterFacts> ListedAdapters();
  bool IsBound(const std::string& deviceName);
  bool SetBound(const std::string& deviceName, bool bound);
  bool Remove(const std::string& deviceName);

  void AddDevice(const std::shared_ptr<EmulatedAdapterDevice>& device);
  std::vector<uint32_t> CaptureModes(const std::string& deviceName);

  // Appends the frame to the sent-frames file, then hands it to the other devices of the
  // same adapter and to those of the adapter's peer. False when the file cannot be written.
  bool Send(const EmulatedAdapterDevice* sender, const EmulatedAdapter& adapter, const uint8_t* frame,
            uint32_t length);

  void Log(const std::string& device, uint32_t code, const uint8_t* in, uint32_t inLength);
  std::vector<LoggedRequest> RequestLog();
  void ClearRequestLog();

 private:
  bool AppendSentFrame(const uint8_t* frame, uint32_t length);
  std::vector<std::shared_ptr<EmulatedAdapterDevice>> OpenDevicesLocked(const std::string& deviceName);

  const EmulatedConfig config_;
  std::mutex mutex_;
  std::set<std::string> bound_;
  std::set<std::string> removed_;
  std::vector<std::weak_ptr<EmulatedAdapterDevice>> devices_;
  std::vector<LoggedRequest> log_;
  pcap_t* sentFormat_ = nullptr;
  pcap_dumper_t* sentFile_ = nullptr;
};

}  // namespace zv::driver

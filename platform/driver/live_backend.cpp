// The live backend: the interfaces of this network namespace that libpcap lists and whose
// link type is captured (Ethernet and loopback, tun, Wi-Fi in monitor mode, the any
// device), captured and sent on through libpcap.
#include <pcap/pcap.h>

#include <mutex>

#include "platform/driver/driver_reports.h"
#include "platform/driver/live_adapter_device.h"
#include "platform/driver/live_connections.h"
#include "platform/driver/live_interfaces.h"

namespace zv::driver {

namespace {

class LiveBackend : public Backend {
 public:
  uint32_t DriverMode() const override { return 0; }

  std::vector<AdapterFacts> ListAdapters() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<AdapterFacts> adapters;
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* devices = nullptr;
    if (pcap_findalldevs(&devices, error) != 0) {
      Report(std::string("cannot list the interfaces: ") + error);
      return adapters;
    }
    for (pcap_if_t* device = devices; device != nullptr; device = device->next) {
      std::string name = device->name;
      std::optional<InterfaceFacts> facts = ReadCaptureFacts(name);
      if (!facts || !facts->linkType) continue;
      bool described = device->description != nullptr && *device->description != '\0';
      adapters.push_back(AdapterFacts{described ? DescribeLibpcapDevice(device->description, *facts)
                                                : DescribeInterface(name, *facts),
                                      InterfaceDriverName(*facts), name});
    }
    pcap_freealldevs(devices);
    return adapters;
  }

  bool AdapterReachable(const std::string& deviceName, uint32_t* medium) override {
    std::optional<InterfaceFacts> facts = ReadCaptureFacts(deviceName);
    if (!facts || !facts->linkType) return false;
    *medium = MediumOfLinkType(*facts->linkType);
    return true;
  }

  // Interfaces need no binding; the requests are accepted for the ones that exist.
  bool BindAdapter(const std::string& deviceName) override { return ReadCaptureFacts(deviceName).has_value(); }
  bool UnbindAdapter(const std::string& deviceName) override { return ReadCaptureFacts(deviceName).has_value(); }

  std::shared_ptr<AdapterDevice> OpenAdapter(const std::string& deviceName) override {
    return LiveAdapterDevice::Open(deviceName);
  }

  bool CapturePermitted() const override { return HasCaptureCapability(); }

  ConnectionTracker& Connections() override { return *connections_; }

 private:
  std::mutex mutex_;  // one interface listing at a time
  std::unique_ptr<ConnectionTracker> connections_ = CreateLiveConnections();
};

}  // namespace

std::shared_ptr<Backend> CreateLiveBackend() { return std::make_shared<LiveBackend>(); }

}  // namespace zv::driver

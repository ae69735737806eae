#include "platform/driver/live_connections.h"

namespace zv::driver {

namespace {

class LiveConnections : public ConnectionTracker {
 public:
  bool OwnerPath(uint32_t, std::string*) override { return false; }
  bool Close(uint32_t) override { return false; }
  bool MonitorConnection(uint32_t, bool) override { return false; }
  bool MonitorApplication(const std::string&, bool) override { return false; }
  bool ApplicationMonitored(const std::string&) override { return false; }

 protected:
  std::vector<HOOKPROC_NETWORKCONNECTION> ReadTable() override { return {}; }
};

}  // namespace

std::unique_ptr<ConnectionTracker> CreateLiveConnections() { return std::make_unique<LiveConnections>(); }

}  // namespace zv::driver

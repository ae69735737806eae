// The live backend's connections: the machine's TCP and UDP sockets from the kernel's
// socket diagnostics, raw endpoints from /proc/net/raw, owners from /proc/*/fd, closing
// with SOCK_DESTROY, and the traffic of monitored sockets captured through libpcap.
#pragma once

#include <memory>

#include "platform/driver/connection_tracker.h"

namespace zv::driver {

std::unique_ptr<ConnectionTracker> CreateLiveConnections();

}  // namespace zv::driver

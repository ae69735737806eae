// The emulated driver's description file: driver settings, then one block per adapter.
// The format is documented in docs/emulated-driver.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/driver/connection_records.h"
#include "platform/driver/driver_backend.h"

namespace zv::driver {

// One thing an adapter delivers, in file order: a frame, or every frame of a pcap file.
struct EmulatedFrameSource {
  std::vector<uint8_t> frame;  // empty for a replay
  std::string replayPath;      // empty for a frame
};

struct EmulatedAdapter {
  AdapterFacts facts;
  uint32_t medium = ZV_MEDIUM_802_3;
  HardwareAddress permanentAddress{};
  HardwareAddress currentAddress{};
  bool needsBinding = false;
  std::string peer;  // device name of the adapter that receives what this one sends
  std::vector<EmulatedFrameSource> sources;
};

// A scripted packet of a connection: delivered once, when its connection is first
// monitored.
struct EmulatedConnectionPacket {
  uint32_t direction = ZV_DIRECTION_INCOMING;
  std::vector<uint8_t> payload;
};

struct EmulatedConnection {
  HOOKPROC_NETWORKCONNECTION entry{};  // as the table lists it (Monitored set by the driver)
  std::string ownerPath;               // the owner-path answer; empty: none
  std::vector<EmulatedConnectionPacket> packets;
  uint32_t dropped = 0;  // frames the capture is said to lose when the connection is first monitored
};

struct EmulatedConfig {
  uint32_t driverMode = 0;
  std::string sentFramesPath;  // pcap that sent frames are appended to; empty: none
  std::vector<EmulatedAdapter> adapters;
  std::vector<EmulatedConnection> connections;  // in table order
};

// Parses the text of a description file; paths in it are taken relative to baseDirectory.
// False with a message naming the line on any error.
bool ParseEmulatedConfig(const std::string& text, const std::string& baseDirectory, EmulatedConfig* config,
                         std::string* error);
// Reads and parses the file, and checks that every replay file opens as an Ethernet pcap.
bool LoadEmulatedConfig(const std::string& path, EmulatedConfig* config, std::string* error);

// Largest frame an emulated adapter delivers or accepts.
constexpr uint32_t kEmulatedMaximumFrame = 131072 - 24;

}  // namespace zv::driver

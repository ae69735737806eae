// Parsing the port list text: one entry per line, "keyword port/transport description",
// fields separated by spaces or tabs, "#" starting a comment line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sdk/zvsdk.h"

namespace zv::tcpipdecode {

enum : BYTE { kTransportUdp = 0, kTransportTcp = 1 };

struct PortListEntry {
  std::string keyword;
  WORD port;
  BYTE transport;  // kTransportTcp or kTransportUdp
  std::string description;
  PROTOCOL_HANDLE boundProtocol;  // empty until a binding sets it
};

// The entries of the text in line order. A line adds an entry only when it reaches its
// description: comment lines, lines with a transport other than tcp or udp (any letter
// case), and lines that end before the description add nothing.
std::vector<PortListEntry> ParsePortList(std::string_view text);

}  // namespace zv::tcpipdecode

/*
 * Turns connection fields into display texts: a TCP state value into its name, an entry kind into
 * a protocol name, and an IPv4 address and port into padded or plain endpoint text.
 */
#include "engine/connections/connection_texts.h"

#include <arpa/inet.h>

#include <cstdio>
#include <iterator>

#include "platform/network_info.h"

namespace {

// The index is the state value, so the order of the names must match the state numbering.
constexpr const char* kStateNames[] = {"CLOSE",     "LISTENING", "SYN SENT", "SYN RCVD", "ESTABLISHED", "FIN WAIT1",
                                       "FIN WAIT2", "CLOSE WAIT", "CLOSING", "LAST ACK", "TIME WAIT",   "DELETE TCB"};

}  // namespace

const char* ConnectionStateName(LONG state) {
  // Out-of-range states give an empty string rather than null, so callers can print the result
  // directly.
  if (state < 0 || state >= static_cast<LONG>(std::size(kStateNames))) return "";
  return kStateNames[state];
}

const char* ConnectionKindName(DWORD kind) {
  switch (kind) {
    case ZV_CONNECTION_TCP: return "TCP";
    case ZV_CONNECTION_UDP: return "UDP";
    case ZV_CONNECTION_RAW_IP: return "IP";
    default: return "Unknown";
  }
}

std::string ConnectionEndpointText(DWORD address, WORD port) {
  std::string host;
  if (address == 0) {
    host = zv::platform::ComputerName();
  } else {
    const auto* octets = reinterpret_cast<const unsigned char*>(&address);
    char text[20];
    std::snprintf(text, sizeof text, "%3d.%3d.%3d.%3d", octets[0], octets[1], octets[2], octets[3]);
    host = text;
  }
  return host + ":" + std::to_string(ntohs(port));
}

std::string ConnectionEndpointPlainText(DWORD address, WORD port) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr value{address};
  // If the conversion fails, the zero-initialised text stays empty and the result is just ":port".
  inet_ntop(AF_INET, &value, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(port));
}

// The port list of TCP and UDP: names and protocol bindings of the well-known ports
// (ports_list.txt, our list of the IANA port number registry's assignments; RFC 6335).
#include "decoders/tcpipdecode/port_list.h"

#include <cstdint>
#include <new>
#include <string_view>

// The "PORTS_LIST" resource, compiled into the library.
extern const unsigned char tcpipdecode_ports_list[];
extern const std::size_t tcpipdecode_ports_list_size;

namespace zv::tcpipdecode {

namespace {

std::vector<PortListEntry> gPorts;
// For every transport and port: the position of its first entry in gPorts plus one, 0
// when the port has none. Built with the list; bindings change no position.
constexpr size_t kPortCount = 65536;
std::vector<uint32_t> gFirstEntry;

uint32_t& FirstEntryOf(WORD port, BYTE transport) { return gFirstEntry[transport * kPortCount + port]; }

void IndexPortList() {
  gFirstEntry.assign(2 * kPortCount, 0);
  for (size_t i = gPorts.size(); i-- > 0;) {  // from the end: the first entry of a port is written last
    const PortListEntry& entry = gPorts[i];
    if (entry.transport <= kTransportTcp) FirstEntryOf(entry.port, entry.transport) = static_cast<uint32_t>(i + 1);
  }
}

PortListEntry* FindEntry(WORD a, WORD b, BYTE transport) {
  if (transport > kTransportTcp || gFirstEntry.empty()) return nullptr;
  uint32_t first = FirstEntryOf(a, transport);
  uint32_t second = FirstEntryOf(b, transport);
  if (first == 0 || (second != 0 && second < first)) first = second;
  return first == 0 ? nullptr : &gPorts[first - 1];
}

}  // namespace

void LoadPortList() {
  if (!gPorts.empty()) return;
  try {
    gPorts = ParsePortList(std::string_view(reinterpret_cast<const char*>(tcpipdecode_ports_list),
                                            tcpipdecode_ports_list_size));
    IndexPortList();
  } catch (const std::bad_alloc&) {
    gPorts.clear();  // out of memory: ports stay unnamed and unbound
    gFirstEntry.clear();
  }
}

const PortListEntry* PortEntry(WORD a, WORD b, BYTE transport) { return FindEntry(a, b, transport); }

PROTOCOL_HANDLE BoundProtocol(WORD a, WORD b, BYTE transport) {
  const PortListEntry* entry = PortEntry(a, b, transport);
  return entry == nullptr ? nullptr : entry->boundProtocol;
}

const char* PortKeyword(WORD port, BYTE transport) {
  const PortListEntry* entry = PortEntry(port, port, transport);
  return entry == nullptr ? "Unknown" : entry->keyword.c_str();
}

void BindPort(WORD port, BYTE transport, PROTOCOL_HANDLE protocol) {
  PortListEntry* entry = FindEntry(port, port, transport);
  if (entry == nullptr && protocol != nullptr && transport <= kTransportTcp && !gFirstEntry.empty()) {
    // A port the list does not name gets an entry of its own, still unnamed, for the binding.
    try {
      gPorts.push_back(PortListEntry{"Unknown", port, transport, "", nullptr});
    } catch (const std::bad_alloc&) {
      return;  // out of memory: the port stays unbound
    }
    FirstEntryOf(port, transport) = static_cast<uint32_t>(gPorts.size());
    entry = &gPorts.back();
  }
  if (entry != nullptr) entry->boundProtocol = protocol;
}

void BindChildPort(decoder::Protocol& self, BYTE transport, WORD port, PROTOCOL_HANDLE protocol) {
  BindPort(port, transport, protocol);
  self.children.Append(protocol);
}

int AnswerBindPort(const decoder::Query& query, decoder::Protocol& self, BYTE transport) {
  if (query.in == nullptr || query.inLength < sizeof(ZV_BIND_PORT_REQUEST)) return PS_INVALID_PARAMETER;
  const auto* request = static_cast<const ZV_BIND_PORT_REQUEST*>(query.in);
  LoadPortList();
  if (request->ProtocolName == nullptr) return PS_INVALID_PARAMETER;
  PROTOCOL_HANDLE protocol = decoder::FindProtocol(request->ProtocolName);
  if (protocol == nullptr) return PS_INVALID_PARAMETER;
  BindChildPort(self, transport, request->Port, protocol);
  return PS_SUCCESS;
}

}  // namespace zv::tcpipdecode

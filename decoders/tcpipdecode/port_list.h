// The port list shared by TCP and UDP: port names for the field trees (the IANA port
// number registry's well-known ports, RFC 6335) and the bindings of ports to the
// protocols above TCP and UDP. Built from the library's "PORTS_LIST" resource the first
// time a binding needs it.
#pragma once

#include "decoders/tcpipdecode/port_list_parser.h"
#include "sdk/decoder.h"

namespace zv::tcpipdecode {

// Parses the resource into the list when the list is still empty (an empty result is
// tried again at the next call).
void LoadPortList();

// The first entry of that transport whose port is a or b; null when none.
const PortListEntry* PortEntry(WORD a, WORD b, BYTE transport);
// The protocol bound to the first entry for either port; empty when none.
PROTOCOL_HANDLE BoundProtocol(WORD a, WORD b, BYTE transport);
// The keyword of the first entry for the port, or "Unknown".
const char* PortKeyword(WORD port, BYTE transport);
// Binds the first entry for the port to the protocol; a port without an entry gets one
// (keyword "Unknown", so its name stays) when there is a protocol to bind.
void BindPort(WORD port, BYTE transport, PROTOCOL_HANDLE protocol);
// Binds the port of the TCP or UDP protocol `self` to the protocol (empty when it is not
// registered) and appends it to self's children.
void BindChildPort(decoder::Protocol& self, BYTE transport, WORD port, PROTOCOL_HANDLE protocol);

// PA_QUERY_BIND_PORT on the TCP or UDP protocol `self`: binds the port of the request to
// the named protocol and appends that protocol to self's children.
int AnswerBindPort(const decoder::Query& query, decoder::Protocol& self, BYTE transport);

}  // namespace zv::tcpipdecode

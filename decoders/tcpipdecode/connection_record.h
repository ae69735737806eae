// Packets the connection monitor delivers carry no transport header: their data area
// starts with a 32-byte connection record (next-record offset, local and remote address
// and port, owner, direction, connection id, path length P), then the owner's path (P
// bytes), then the payload. TCP and UDP decode them as the roots of media 16 and 17.
#pragma once

#include "sdk/decoder.h"

namespace zv::tcpipdecode {

constexpr DWORD kConnectionRecordLength = 32;
constexpr DWORD kDirectionOutgoing = 2;

struct ConnectionRecord {
  DWORD localAddress;   // first octet in the high byte, for IpAddressText
  DWORD remoteAddress;
  WORD localPort;       // host order
  WORD remotePort;
  DWORD direction;      // 1 incoming, 2 outgoing
  DWORD pathLength;
};

// Whether the packet being analysed came from the connection monitor: its medium is one
// of the connection monitor's (15 IP, 16 TCP, 17 UDP). Returns the host's status when
// there is no current packet.
int IsConnectionPacket(bool& connection);

// Reads the record at the start of the data area and the payload after the path. False
// when the data area is shorter than the record or the path runs beyond it.
bool ReadConnectionRecord(const decoder::FrameView& data, ConnectionRecord& record, decoder::FrameView& payload);

// The two ends in the order the field tree shows them: an outgoing packet shows the local
// side first, any other the remote side first.
struct ConnectionEnds {
  decoder::FixedText<16> firstAddress;
  WORD firstPort;
  decoder::FixedText<16> secondAddress;
  WORD secondPort;
};
ConnectionEnds OrderedEnds(const ConnectionRecord& record);

}  // namespace zv::tcpipdecode

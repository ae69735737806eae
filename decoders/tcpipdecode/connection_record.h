// Packets the connection monitor delivers carry no transport header: their data area
// starts with a 32-byte connection record (next-record offset, local and remote address
// and port, owner, direction, connection id, path length P), then the owner's path (P
// bytes), then the payload. TCP and UDP decode them as the roots of media
// ZV_MEDIUM_CONNECTION_TCP and ZV_MEDIUM_CONNECTION_UDP. The record is this program's
// own format; no published document defines it.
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
// of the connection monitor's (ZV_MEDIUM_CONNECTION_IP, _TCP, _UDP). Returns the host's
// status when it cannot give the current packet, PS_FAILURE when it gives none.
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

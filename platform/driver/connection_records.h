// The records of the driver's connection requests: one entry of the connection table,
// the size answer in front of it, and the connection packet record that a read of the
// main device delivers (several chained in one read buffer). Addresses and ports stand in
// network order; every other integer is little-endian. Byte-packed, sizes checked.
#pragma once

#include <cstddef>

#include "platform/driver/driver_interface.h"

// Kinds of a connection table entry.
enum : DWORD {
  ZV_CONNECTION_RAW_IP = 0,
  ZV_CONNECTION_TCP = 1,
  ZV_CONNECTION_UDP = 2,
};

// Directions of a connection packet.
enum : DWORD {
  ZV_DIRECTION_INCOMING = 1,
  ZV_DIRECTION_OUTGOING = 2,
};

// TCP states of a table entry (0 to 11); kConnectionHidden marks an entry hidden by tidying.
enum : LONG {
  ZV_TCP_STATE_CLOSED = 0,
  ZV_TCP_STATE_LISTENING = 1,
  ZV_TCP_STATE_SYN_SENT = 2,
  ZV_TCP_STATE_SYN_RECEIVED = 3,
  ZV_TCP_STATE_ESTABLISHED = 4,
  ZV_TCP_STATE_FIN_WAIT1 = 5,
  ZV_TCP_STATE_FIN_WAIT2 = 6,
  ZV_TCP_STATE_CLOSE_WAIT = 7,
  ZV_TCP_STATE_CLOSING = 8,
  ZV_TCP_STATE_LAST_ACK = 9,
  ZV_TCP_STATE_TIME_WAIT = 10,
  ZV_TCP_STATE_DELETE_TCB = 11,
  ZV_CONNECTION_HIDDEN = -1,
};

constexpr size_t kProcessNameLength = 26;      // NUL included
constexpr size_t kOwnerPathAreaLength = 1024;  // answer area of the owner-path request

#pragma pack(push, 1)

struct HOOKPROC_NETWORKCONNECTION {
  char ProcessName[kProcessNameLength];  // empty: no owner known
  BYTE LookupByProcess;                  // 0: ask the driver for the owner's path first
  DWORD OwnerReference;                  // non-zero: the driver can report the owner's path
  BYTE Monitored;                        // 1 while the connection's traffic is copied
  LONG State;
  DWORD ProcessId;
  DWORD LocalAddress;  // 0: the local machine
  DWORD RemoteAddress;
  WORD LocalPort;
  WORD RemotePort;
  DWORD BytesSent;
  DWORD BytesReceived;
  DWORD Kind;
  DWORD Unused1;
  DWORD EndpointKey;  // TCP entries with the same non-zero key share one local endpoint
  DWORD ConnectionId;
  BYTE Unused2[96];
};
static_assert(sizeof(HOOKPROC_NETWORKCONNECTION) == 172);
static_assert(offsetof(HOOKPROC_NETWORKCONNECTION, State) == 32);
static_assert(offsetof(HOOKPROC_NETWORKCONNECTION, ConnectionId) == 72);

// Answer of the table-size request.
struct ZV_CONNECTION_TABLE_SIZE {
  DWORD EntryCount;
  DWORD Value1;
  DWORD Value2;
};
static_assert(sizeof(ZV_CONNECTION_TABLE_SIZE) == 12);

// The connection record between the capture header and the path area of a connection
// packet; the capture header's CapturedLength covers the path area and the payload.
struct ZV_CONNECTION_RECORD {
  DWORD NextRecordOffset;  // from the start of the read buffer; 0 for the last record
  DWORD LocalAddress;
  DWORD RemoteAddress;
  WORD LocalPort;
  WORD RemotePort;
  DWORD ProcessId;
  DWORD Direction;
  DWORD ConnectionId;
  DWORD PathLength;  // bytes of the path area that follows
};
static_assert(sizeof(ZV_CONNECTION_RECORD) == 32);

// What a read buffer holds in front of each path area.
struct ZV_CONNECTION_PACKET_HEAD {
  ZV_CAPTURE_HEADER Capture;
  ZV_CONNECTION_RECORD Connection;
};
static_assert(sizeof(ZV_CONNECTION_PACKET_HEAD) == 56);

#pragma pack(pop)

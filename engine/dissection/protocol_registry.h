// The protocol registry fed by the decoder libraries, and the protocol tree from "ETHERNET".
#pragma once

#include <cstdint>
#include <vector>

#include "sdk/zvsdk.h"

// The host's copy of a registered protocol; a protocol handle points at its start.
struct ZV_PROTOCOL_RECORD {
  PROTOCOL_ANALYST_CHARACTERISTICS Characteristics;
  ZV_PROTOCOL_ATTRIBUTE Attributes;
  DWORD RegistryIndex;  // kOutsideRegistry for the engine's own link-type data protocols
};
constexpr DWORD kOutsideRegistry = 0xFFFFFFFF;

// One place of a protocol in the tree (a protocol reachable by two paths has two nodes).
struct ZV_PROTOCOL_NODE {
  PROTOCOL_HANDLE Protocol;
  ZV_PROTOCOL_ATTRIBUTE Attributes;
  ZV_PROTOCOL_NODE* Parent;
  ZV_PROTOCOL_NODE* FirstChild;
  ZV_PROTOCOL_NODE* NextSibling;
};

// Per-protocol traffic counters of an analysis window.
struct ZV_PROTOCOL_STATISTICS {
  PROTOCOL_HANDLE Protocol;
  uint64_t ByteCount;
  DWORD PacketCount;
  LONG PieSliceIndex;
  DWORD ListRow;
  BYTE Changed;
  BYTE InChart;
};

inline ZV_PROTOCOL_RECORD* ProtocolRecord(PROTOCOL_HANDLE handle) {
  return reinterpret_cast<ZV_PROTOCOL_RECORD*>(handle);
}

// Host slots 1 and 7.
int PsRegisterProtocol(PROTOCOL_HANDLE* handle, const PROTOCOL_ANALYST_CHARACTERISTICS* characteristics);
int PsFindProtocol(PROTOCOL_HANDLE* handle, const char* name);

// Registered protocols in registration order.
const std::vector<PROTOCOL_HANDLE>& ProtocolRegistry();
// Calls every protocol's BindHandler in registry order.
void PsBindProtocols();
// Builds the tree from "ETHERNET" (no tree when it is not registered).
void PsBuildProtocolTree();
ZV_PROTOCOL_NODE* PsGetProtocolTree();

// Description when the record has one (and is not version 1.0), else the protocol name.
const char* PsGetProtocolDisplayName(PROTOCOL_HANDLE handle);
int PsCopyProtocolList(std::vector<PROTOCOL_HANDLE>& destination);
int PsBuildProtocolStatistics(std::vector<ZV_PROTOCOL_STATISTICS>& destination);

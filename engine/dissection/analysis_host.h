// The host functions that serve a running analysis (slots 11 to 14 and 20 to 22). They
// reach the analysis through this thread's AnalysisSlot, which holds the context only
// while the root decoder's AnalyzeHandler runs; elsewhere they answer PS_FAILURE.
#pragma once

#include "engine/dissection/analysis_context.h"
#include "sdk/zvsdk.h"

// Makes a context this thread's current analysis for the guard's lifetime.
class AnalysisSlotGuard {
 public:
  explicit AnalysisSlotGuard(PACKET_ANALYST_CONTEXT* context);
  ~AnalysisSlotGuard();
  AnalysisSlotGuard(const AnalysisSlotGuard&) = delete;
  AnalysisSlotGuard& operator=(const AnalysisSlotGuard&) = delete;

 private:
  PACKET_ANALYST_CONTEXT* previous_;
};

// This thread's current analysis, empty outside one.
PACKET_ANALYST_CONTEXT* CurrentAnalysis();

int PsGetCurrentPacket(ZV_CATPURE_DATA_PACKET** packet);
int PsSetPacketFlags(BYTE flags);
int PsGetPacketFlags(BYTE* flags);
// Appends (protocol, running offset) to the path, then adds headerLength to the offset.
int PsAddProtocolPath(PROTOCOL_HANDLE protocol, DWORD headerLength);
// The link addresses a frame holds: either may be empty for a frame that does not hold it
// (a Linux cooked frame names only its sender), not both.
int PsSetMacAddresses(PROTOCOL_HANDLE protocol, const BYTE* source, const BYTE* destination, DWORD payloadLength);
int PsSetIpAddresses(PROTOCOL_HANDLE protocol, DWORD source, DWORD destination, DWORD payloadLength);
int PsSetPorts(PROTOCOL_HANDLE protocol, WORD source, WORD destination, DWORD payloadLength);

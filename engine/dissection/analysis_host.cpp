/*
 * Implements the host functions decoders call during an analysis. Each reaches the current
 * PACKET_ANALYST_CONTEXT through a thread-local pointer that AnalysisSlotGuard installs and
 * restores. The setters overwrite their fields and raise the matching Set byte, so the last report
 * wins. PsAddProtocolPath grows the protocol and offset arrays in step while advancing the running
 * offset.
 */
#include "engine/dissection/analysis_host.h"

#include <cstring>
#include <new>

namespace {

// Thread-local, so analyses on different threads never see each other's context.
thread_local PACKET_ANALYST_CONTEXT* AnalysisSlot = nullptr;

// A reported address, or zero for one the frame does not hold.
void CopyHeldAddress(BYTE (&target)[6], const BYTE* address) {
  // A null address is stored as six zero bytes.
  if (address != nullptr) std::memcpy(target, address, sizeof target);
  else std::memset(target, 0, sizeof target);
}

}  // namespace

// The previous slot is saved so that a nested analysis on the same thread restores the outer one
// when its guard ends.
AnalysisSlotGuard::AnalysisSlotGuard(PACKET_ANALYST_CONTEXT* context) : previous_(AnalysisSlot) {
  AnalysisSlot = context;
}

AnalysisSlotGuard::~AnalysisSlotGuard() { AnalysisSlot = previous_; }

PACKET_ANALYST_CONTEXT* CurrentAnalysis() { return AnalysisSlot; }

int PsGetCurrentPacket(ZV_CATPURE_DATA_PACKET** packet) {
  if (packet == nullptr) return PS_INVALID_PARAMETER;
  if (AnalysisSlot == nullptr) return PS_FAILURE;
  *packet = AnalysisSlot->Packet;
  return PS_SUCCESS;
}

int PsSetPacketFlags(BYTE flags) {
  if (AnalysisSlot == nullptr) return PS_FAILURE;
  AnalysisSlot->Flags = flags;
  return PS_SUCCESS;
}

int PsGetPacketFlags(BYTE* flags) {
  if (AnalysisSlot == nullptr) return PS_FAILURE;
  // The slot is checked first, so outside an analysis a null pointer still gives PS_FAILURE.
  if (flags == nullptr) return PS_INVALID_PARAMETER;
  *flags = AnalysisSlot->Flags;
  return PS_SUCCESS;
}

int PsAddProtocolPath(PROTOCOL_HANDLE protocol, DWORD headerLength) {
  PACKET_ANALYST_CONTEXT* context = AnalysisSlot;
  if (context == nullptr) return PS_FAILURE;
  try {
    context->PathProtocols.push_back(protocol);
    context->PathOffsets.push_back(context->Offset);
  } catch (const std::bad_alloc&) {
    // If the second push_back throws, the protocol array has one extra entry and the resize drops
    // it. If the first throws, both arrays are already equal in size. The offset is not advanced
    // on failure.
    context->PathProtocols.resize(context->PathOffsets.size());  // keep the two arrays in step
    return PS_INSUFFICIENT_MEMORY;
  }
  // The offset grows after recording, so each entry keeps its start. For example, headers of 14
  // and then 20 bytes record offsets 0 and 14 and leave the offset at 34.
  context->Offset += headerLength;
  return PS_SUCCESS;
}

int PsSetMacAddresses(PROTOCOL_HANDLE, const BYTE* source, const BYTE* destination, DWORD payloadLength) {
  PACKET_ANALYST_CONTEXT* context = AnalysisSlot;
  if (context == nullptr) return PS_FAILURE;
  // Both addresses empty is refused, and the context is left untouched.
  if (source == nullptr && destination == nullptr) return PS_INVALID_PARAMETER;
  CopyHeldAddress(context->LinkSource, source);
  CopyHeldAddress(context->LinkDestination, destination);
  context->LinkPayloadLength = payloadLength;
  context->LinkAddressesSet = 1;
  // For example, a source-only report gives kLinkDestinationMissing (2).
  context->LinkAddressesMissing = static_cast<BYTE>((source == nullptr ? kLinkSourceMissing : 0) |
                                                    (destination == nullptr ? kLinkDestinationMissing : 0));
  return PS_SUCCESS;
}

int PsSetIpAddresses(PROTOCOL_HANDLE, DWORD source, DWORD destination, DWORD payloadLength) {
  PACKET_ANALYST_CONTEXT* context = AnalysisSlot;
  if (context == nullptr) return PS_FAILURE;
  // Values are stored as given, with no byte-order conversion.
  context->NetworkSource = source;
  context->NetworkDestination = destination;
  context->NetworkPayloadLength = payloadLength;
  context->NetworkAddressesSet = 1;
  return PS_SUCCESS;
}

int PsSetPorts(PROTOCOL_HANDLE, WORD source, WORD destination, DWORD payloadLength) {
  PACKET_ANALYST_CONTEXT* context = AnalysisSlot;
  if (context == nullptr) return PS_FAILURE;
  context->SourcePort = source;
  context->DestinationPort = destination;
  context->TransportPayloadLength = payloadLength;
  context->PortsSet = 1;
  return PS_SUCCESS;
}

/*
 * Builds the single table of host functions that decoder libraries call back into, filled once
 * with the engine's entry points and version, and returns the same pointer on every call.
 */
#include "engine/dissection/host_interface.h"

#include "engine/capture/capture_instances.h"
#include "engine/capture/device_control.h"
#include "engine/connections/connection_listeners.h"
#include "engine/connections/connection_packet.h"
#include "engine/core/status.h"
#include "engine/dissection/analysis_host.h"
#include "engine/dissection/field_nodes.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/packets/packet.h"

int PsReserved(void*, void*, void*, void*) { return PS_SUCCESS; }

PROTOCOL_ANALYST_HOST* HostInterface() {
  // A function-local static is initialised only once, on the first call, even when several threads
  // call at the same time. Every member not set here, ProtocolTree among them, starts zeroed until
  // PsBuildProtocolTree sets it.
  static PROTOCOL_ANALYST_HOST host = [] {
    PROTOCOL_ANALYST_HOST record{};
    record.MajorVersion = ZV_HOST_MAJOR_VERSION;
    record.MinorVersion = ZV_HOST_MINOR_VERSION;
    record.PsRegisterProtocol = PsRegisterProtocol;
    record.PsGetErrorText = PsGetErrorText;
    record.PsRegisterPacketListener = PsRegisterPacketListener;
    record.PsUnregisterPacketListener = PsUnregisterPacketListener;
    record.PsReferencePacket = PsReferencePacket;
    record.PsDereferencePacket = PsDereferencePacket;
    record.PsFindProtocol = PsFindProtocol;
    record.PsAllocateFieldNode = PsAllocateFieldNode;
    record.PsFreeFieldNodes = PsFreeFieldNodes;
    record.PsAllocateProtocolFieldNode = PsAllocateProtocolFieldNode;
    record.PsGetCurrentPacket = PsGetCurrentPacket;
    record.PsSetPacketFlags = PsSetPacketFlags;
    record.PsGetPacketFlags = PsGetPacketFlags;
    record.PsAddProtocolPath = PsAddProtocolPath;
    record.PsRegisterConnectionListener = PsRegisterConnectionListener;
    record.PsUnregisterConnectionListener = PsUnregisterConnectionListener;
    record.PsReferenceConnectionPacket = PsReferenceConnectionPacket;
    record.PsDereferenceConnectionPacket = PsDereferenceConnectionPacket;
    record.PsDeviceIoControl = PsDeviceIoControl;
    record.PsSetMacAddresses = PsSetMacAddresses;
    record.PsSetIpAddresses = PsSetIpAddresses;
    record.PsSetPorts = PsSetPorts;
    record.PsReserved = PsReserved;
    return record;
  }();
  // Decoders and the engine share this one record, so a later write such as the protocol tree is
  // seen by all of them.
  return &host;
}

/*
 * Keeps the host record a decoder library is attached with and wraps the host's entry points.
 * AttachHost must come first: the other calls read the record and version it stores. Register
 * fills the host's characteristics record from a Protocol and its handlers and keeps the handle
 * the host returns. The address reports and SendDeviceRequest do nothing unless the host and its
 * version provide them.
 */
#include "sdk/decoder_host.h"

#include <cstring>

namespace zv::decoder {

namespace {

// Null before AttachHost or after AttachHost(nullptr). Then Register returns PS_NOT_INITIALIZED,
// FindProtocol returns null, and the other wrappers do nothing or return 0.
PROTOCOL_ANALYST_HOST* gHost = nullptr;
// MajorVersion in the high half, MinorVersion in the low half (0x10006 for this host).
DWORD gHostVersion = 0;

// Version 1.6 in the packed form, the first one with the address report entries.
constexpr DWORD kAddressReportVersion = 0x10006;

int ReservedHandler1() { return 0; }
int ReservedHandler2(void*, void*, void*) { return 1; }

bool HostReportsAddresses() { return gHost != nullptr && gHostVersion >= kAddressReportVersion; }

}  // namespace

void AttachHost(PROTOCOL_ANALYST_HOST* host) {
  gHost = host;
  // For example, MajorVersion 1 and MinorVersion 6 pack to 0x10006, so a single comparison orders
  // versions.
  gHostVersion = host == nullptr ? 0 : DWORD{host->MajorVersion} << 16 | host->MinorVersion;
}

PROTOCOL_ANALYST_HOST* Host() { return gHost; }

int Register(Protocol& protocol, const ProtocolHandlers& handlers) {
  // Cleared first, so a failed registration leaves no stale handle.
  protocol.handle = nullptr;
  if (gHost == nullptr || gHost->PsRegisterProtocol == nullptr) return PS_NOT_INITIALIZED;
  PROTOCOL_ANALYST_CHARACTERISTICS characteristics;
  // Every field not set below is zero, including the byte after the name: strncpy copies at most
  // size - 1 bytes, so a long name is cut off but still ends with a NUL.
  std::memset(&characteristics, 0, sizeof characteristics);
  std::strncpy(characteristics.ProtocolName, protocol.name, sizeof characteristics.ProtocolName - 1);
  characteristics.MajorVersion = 1;
  characteristics.MinorVersion = 1;
  characteristics.BindHandler = handlers.bind;
  characteristics.ReservedHandler1 = ReservedHandler1;
  characteristics.AnalyzeHandler = handlers.analyze;
  characteristics.FreeContextHandler = handlers.freeContext;
  characteristics.ReservedHandler2 = ReservedHandler2;
  characteristics.QueryHandler = handlers.query;
  characteristics.Description = protocol.description;
  PROTOCOL_HANDLE handle = nullptr;
  int status = gHost->PsRegisterProtocol(&handle, &characteristics);
  if (status == PS_SUCCESS) protocol.handle = handle;
  return status;
}

PROTOCOL_HANDLE FindProtocol(const char* name) {
  PROTOCOL_HANDLE handle = nullptr;
  if (gHost == nullptr || gHost->PsFindProtocol == nullptr) return nullptr;
  // The handle is returned only when the host reports success.
  return gHost->PsFindProtocol(&handle, name) == PS_SUCCESS ? handle : nullptr;
}

void ReportMacAddresses(const Protocol& self, const BYTE (&source)[6], const BYTE (&destination)[6],
                        DWORD payloadLength) {
  if (HostReportsAddresses()) gHost->PsSetMacAddresses(self.handle, source, destination, payloadLength);
}

void ReportMacSource(const Protocol& self, const BYTE (&source)[6], DWORD payloadLength) {
  // A null destination reports the source address alone.
  if (HostReportsAddresses()) gHost->PsSetMacAddresses(self.handle, source, nullptr, payloadLength);
}

void ReportIpAddresses(const Protocol& self, DWORD source, DWORD destination, DWORD payloadLength) {
  if (HostReportsAddresses()) gHost->PsSetIpAddresses(self.handle, source, destination, payloadLength);
}

void ReportPorts(const Protocol& self, WORD source, WORD destination, DWORD payloadLength) {
  if (HostReportsAddresses()) gHost->PsSetPorts(self.handle, source, destination, payloadLength);
}

DWORD SendDeviceRequest(DWORD ioControlCode, const void* in, DWORD inLength, void* out, DWORD outLength,
                        DWORD* bytesReturned) {
  // Every failure, including a missing host or entry point, gives 0, so a result of 0 alone does
  // not tell failure from a device answer of 0.
  if (gHost == nullptr || gHost->MajorVersion < 1 || gHost->MinorVersion < 5) return 0;
  if (gHost->PsDeviceIoControl == nullptr) return 0;
  ZV_DEVICE_REQUEST request{};
  request.Size = sizeof request;
  request.InBuffer = const_cast<void*>(in);
  request.InLength = inLength;
  request.OutBuffer = out;
  request.OutLength = outLength;
  request.IoControlCode = ioControlCode;
  if (gHost->PsDeviceIoControl(&request) != PS_SUCCESS) return 0;
  // bytesReturned is optional and is written only on success.
  if (bytesReturned != nullptr) *bytesReturned = request.BytesReturned;
  return request.Result;
}

}  // namespace zv::decoder

// The host as a decoder library sees it: the host record and its version, protocol
// registration, lookup by name, the reports a layer makes during an analysis, and device
// requests to the capture driver.
#pragma once

#include "sdk/query.h"
#include "sdk/zvsdk.h"

namespace zv::decoder {

// Keeps the host record and its version; the first thing PsProtocolAnalystLoad does.
void AttachHost(PROTOCOL_ANALYST_HOST* host);
PROTOCOL_ANALYST_HOST* Host();

// One protocol of a decoder library. Declare one global per protocol:
//   zv::decoder::Protocol gLlc{"LLC", "Logical Link Control(LLC)", "LLC"};
struct Protocol {
  Protocol(const char* name, const char* description, const char* fieldProtocol)
      : name(name), description(description), fieldProtocol(fieldProtocol) {}

  const char* name;           // registered name, found by other libraries ("LLC")
  const char* description;    // shown to the user ("Logical Link Control(LLC)")
  const char* fieldProtocol;  // FieldProtocol of its field nodes and name of its top node ("LLC")
  PROTOCOL_HANDLE handle = nullptr;  // set by Register; empty when registration failed
  ChildList children;                // filled by its BindHandler; answers PA_QUERY_CHILD_PROTOCOLS
};

// The entry points of a protocol. Use the adapters for analysis, context and queries:
//   Register(gLlc, {BindLlc, AnalyzeEntry<AnalyzeLlc>, FreeContextEntry<LlcContext>,
//                   QueryEntry<AnswerLlc>});
struct ProtocolHandlers {
  PS_BIND_HANDLER bind;
  PS_ANALYZE_HANDLER analyze;
  PS_FREE_CONTEXT_HANDLER freeContext;
  PS_QUERY_HANDLER query;
};

// Registers with characteristics version 1.1 (reserved handlers answering 0 and 1) and
// keeps the handle in protocol.handle. Returns the host's status.
int Register(Protocol& protocol, const ProtocolHandlers& handlers);

// The handle of a protocol registered by any library, or empty when there is none.
PROTOCOL_HANDLE FindProtocol(const char* name);

// Address reports of the current analysis; skipped when the host is older than 1.6.
// Addresses and ports in network order, as in the frame.
void ReportMacAddresses(const Protocol& self, const BYTE (&source)[6], const BYTE (&destination)[6],
                        DWORD payloadLength);
// A frame that holds only its sender's hardware address (Linux cooked): the statistics
// count it for that station alone, never for a made-up destination.
void ReportMacSource(const Protocol& self, const BYTE (&source)[6], DWORD payloadLength);
void ReportIpAddresses(const Protocol& self, DWORD source, DWORD destination, DWORD payloadLength);
void ReportPorts(const Protocol& self, WORD source, WORD destination, DWORD payloadLength);

// Passes a request to the capture driver through the host. Returns the driver's Result
// (non-zero when accepted) and stores the bytes returned; 0 without doing anything when
// the host's major version is below 1 or its minor version below 5, and 0 when the host
// call fails.
DWORD SendDeviceRequest(DWORD ioControlCode, const void* in, DWORD inLength, void* out, DWORD outLength,
                        DWORD* bytesReturned);

}  // namespace zv::decoder

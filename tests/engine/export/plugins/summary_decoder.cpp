// A decoder library for the export tests: registers "ETHERNET" and decodes just enough
// of a frame to give a summary and a small field tree. Frames shorter than 14 bytes are
// refused by the analysis; frames with type 0xDEAD analyse but cannot be summarised.
// The summary text holds a double quote, so CSV quoting shows; frames with type 0x0A0A
// have a summary with markup characters, so HTML escaping shows.
#include <cstdio>
#include <cstring>

#include "sdk/zvsdk.h"

namespace {

constexpr DWORD kHeaderLength = 14;
constexpr unsigned kUnsummarisableType = 0xDEAD;
constexpr unsigned kMarkupType = 0x0A0A;

PROTOCOL_ANALYST_HOST* gHost = nullptr;
PROTOCOL_HANDLE gEthernet = nullptr;

struct Context {
  BYTE header[kHeaderLength];
};

unsigned TypeOf(const Context* context) { return static_cast<unsigned>(context->header[12] << 8 | context->header[13]); }

void FormatMac(char* text, size_t size, const BYTE* address) {
  std::snprintf(text, size, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
}

int Analyze(PROTOCOL_HANDLE, void*, const BYTE* data, DWORD length, void** context) {
  if (length < kHeaderLength) return PS_INVALID_PACKET;
  auto* own = new Context;
  std::memcpy(own->header, data, kHeaderLength);
  *context = own;
  return PS_SUCCESS;
}

int FreeContext(void* context) {
  delete static_cast<Context*>(context);
  return PS_SUCCESS;
}

int Summary(const Context* context, void* out, DWORD outLength) {
  if (outLength < sizeof(ZV_PACKET_SUMMARY)) return PS_INVALID_PARAMETER;
  if (TypeOf(context) == kUnsummarisableType) return PS_INVALID_PACKET;
  auto* summary = static_cast<ZV_PACKET_SUMMARY*>(out);
  FormatMac(summary->Source, sizeof summary->Source, context->header + 6);
  FormatMac(summary->Destination, sizeof summary->Destination, context->header);
  const char* format = TypeOf(context) == kMarkupType ? "<b>Type 0x%04X</b> & \"test\"" : "Type 0x%04X \"test\"";
  std::snprintf(summary->Summary, sizeof summary->Summary, format, TypeOf(context));
  std::strcpy(summary->Protocol, "ETHERNET");
  return PS_SUCCESS;
}

ZV_PACKET_FIELD_NODE* Node(const char* text, DWORD bitOffset, DWORD bitLength) {
  ZV_PACKET_FIELD_NODE* node = nullptr;
  if (gHost->PsAllocateProtocolFieldNode(gEthernet, &node) != PS_SUCCESS) return nullptr;
  std::snprintf(node->FieldText.Data, node->FieldText.Size, "%s", text);
  node->BitOffset = bitOffset;
  node->BitLength = bitLength;
  return node;
}

// "Test Ethernet" with the two addresses and the type, the type with one sub-field.
int FieldTree(const Context* context, void* out, DWORD outLength) {
  if (outLength < sizeof(ZV_PACKET_FIELD_NODE*)) return PS_INVALID_PARAMETER;
  char text[64];
  ZV_PACKET_FIELD_NODE* top = Node("Test Ethernet", 0, kHeaderLength * 8);
  FormatMac(text, sizeof text, context->header);
  top->FirstChild = Node(text, 0, 48);
  FormatMac(text, sizeof text, context->header + 6);
  top->FirstChild->Next = Node(text, 48, 48);
  std::snprintf(text, sizeof text, "Type = 0x%04X", TypeOf(context));
  ZV_PACKET_FIELD_NODE* type = Node(text, 96, 16);
  top->FirstChild->Next->Next = type;
  type->FirstChild = Node("Kind = test", 96, 16);
  *static_cast<ZV_PACKET_FIELD_NODE**>(out) = top;
  return PS_SUCCESS;
}

int Query(void* context, DWORD code, const void*, DWORD, void* out, DWORD outLength, DWORD* used) {
  if (code == PA_QUERY_CHILD_PROTOCOLS) {
    *used = 0;
    return PS_SUCCESS;
  }
  if (context == nullptr || out == nullptr) return PS_INVALID_PARAMETER;
  const auto* own = static_cast<const Context*>(context);
  if (code == PA_QUERY_SUMMARY) return Summary(own, out, outLength);
  if (code == PA_QUERY_FIELD_TREE) return FieldTree(own, out, outLength);
  if (code == PA_QUERY_FILTER_PACKET) return PS_SUCCESS;
  return PS_UNSUPPORTED_QUERY;
}

int Bind() { return PS_SUCCESS; }
int Reserved1() { return PS_SUCCESS; }
int Reserved2(void*, void*, void*) { return 1; }

}  // namespace

ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  gHost = host;
  PROTOCOL_ANALYST_CHARACTERISTICS characteristics;
  std::memset(&characteristics, 0, sizeof characteristics);
  std::strcpy(characteristics.ProtocolName, "ETHERNET");
  characteristics.MajorVersion = 1;
  characteristics.MinorVersion = 1;
  characteristics.BindHandler = Bind;
  characteristics.ReservedHandler1 = Reserved1;
  characteristics.AnalyzeHandler = Analyze;
  characteristics.FreeContextHandler = FreeContext;
  characteristics.ReservedHandler2 = Reserved2;
  characteristics.QueryHandler = Query;
  characteristics.Description = "Test Ethernet";
  return host->PsRegisterProtocol(&gEthernet, &characteristics);
}

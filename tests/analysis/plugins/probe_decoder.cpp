// A decoder library for the analysis window tests. It registers "ETHERNET" and "PAYLOAD"
// and gives every frame of at least 14 bytes a known summary and field tree:
//   "Probe Header"   bytes 0-13   Destination 0-5, Source 6-11, Type 12-13 (Type High 12)
//   "Probe Payload"  bytes 14-    (only when the type is 0xBEEF) First Byte 14,
//                                 Marker (no length) at 15, Whole Payload 14-
// Type 0xDEAD analyses but cannot be summarised. Shorter frames are refused.
// Every frame reports its hardware addresses (link payload: the bytes after the header);
// a type 0x0800 frame of at least 22 bytes reports the IPv4 source at bytes 14-17 and
// destination at 18-21 (network payload: the bytes after them).
// Field keys of "ETHERNET": probe (on "Probe Header"), probe.dst and probe.src (hardware,
// either side probe.addr), probe.type (unsigned).
#include <cstdio>
#include <cstring>

#include "sdk/zvsdk.h"

namespace {

// Fourteen header bytes: destination 0-5, source 6-11, type 12-13.
constexpr DWORD kHeaderBytes = 14;
// Twenty-two is the header plus a four-byte IPv4 source and a four-byte destination.
constexpr DWORD kIpHeaderEnd = 22;
constexpr unsigned kIpType = 0x0800;
constexpr unsigned kPayloadType = 0xBEEF;
constexpr unsigned kUnsummarisableType = 0xDEAD;

// The last member links a key to its parent; destination and source both point to kAddressKey, so
// a filter on either address can match either side.
constexpr ZV_FIELD_KEY kProbeKey{"probe", ZV_FIELD_PROTOCOL, "Probe Header", nullptr};
constexpr ZV_FIELD_KEY kAddressKey{"probe.addr", ZV_FIELD_HARDWARE, "Either Address", nullptr};
constexpr ZV_FIELD_KEY kDestinationKey{"probe.dst", ZV_FIELD_HARDWARE, "Destination", &kAddressKey};
constexpr ZV_FIELD_KEY kSourceKey{"probe.src", ZV_FIELD_HARDWARE, "Source", &kAddressKey};
constexpr ZV_FIELD_KEY kTypeKey{"probe.type", ZV_FIELD_UNSIGNED, "Type", nullptr};
// The list ends with nullptr; QueryEthernet hands out the address of this array, so it has to
// outlive every query.
constexpr const ZV_FIELD_KEY* kEthernetKeys[] = {&kProbeKey, &kAddressKey, &kDestinationKey, &kSourceKey, &kTypeKey,
                                                 nullptr};

// Set by PsProtocolAnalystLoad and by Register; every handler below reads them.
PROTOCOL_ANALYST_HOST* g_host = nullptr;
PROTOCOL_HANDLE g_ethernet = nullptr;
PROTOCOL_HANDLE g_payload = nullptr;

// Only the header and total length are kept per packet, so summary and tree queries can use no
// payload byte.
struct Frame {
  BYTE header[kHeaderBytes];
  DWORD length;
};

// Big-endian: byte 12 is the high half, so 0xBE then 0xEF gives 0xBEEF.
unsigned TypeOf(const Frame& frame) { return static_cast<unsigned>(frame.header[12] << 8 | frame.header[13]); }

// Reads six bytes and writes upper-case colon-separated hex, truncated to size if the buffer is
// short.
void MacText(char* text, size_t size, const BYTE* address) {
  std::snprintf(text, size, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
}

// Frames under 14 bytes are refused before anything is allocated. The Frame allocated here is
// owned by the host until FreeContext. The ETHERNET path covers 14 bytes and PAYLOAD the rest only
// for type 0xBEEF. Source is passed from byte 6 and destination from byte 0, with the link payload
// being length - 14; a 60-byte frame reports 46.
int Analyze(PROTOCOL_HANDLE, void*, const BYTE* data, DWORD length, void** context) {
  if (length < kHeaderBytes) return PS_INVALID_PACKET;
  auto* frame = new Frame;
  std::memcpy(frame->header, data, kHeaderBytes);
  frame->length = length;
  *context = frame;
  g_host->PsAddProtocolPath(g_ethernet, kHeaderBytes);
  if (TypeOf(*frame) == kPayloadType) g_host->PsAddProtocolPath(g_payload, length - kHeaderBytes);
  g_host->PsSetMacAddresses(g_ethernet, data + 6, data, length - kHeaderBytes);
  if (TypeOf(*frame) == kIpType && length >= kIpHeaderEnd) {
    DWORD source = 0;
    DWORD destination = 0;
    // The octets are copied byte for byte, not converted, so the DWORD holds them in frame order
    // in memory; the network payload is length - 22, so 100 bytes give 78.
    std::memcpy(&source, data + kHeaderBytes, sizeof source);
    std::memcpy(&destination, data + kHeaderBytes + 4, sizeof destination);
    g_host->PsSetIpAddresses(g_ethernet, source, destination, length - kIpHeaderEnd);
  }
  return PS_SUCCESS;
}

// Frees the Frame created by Analyze for this packet.
int FreeContext(void* context) {
  delete static_cast<Frame*>(context);
  return PS_SUCCESS;
}

// The buffer size is checked before the type, so a short buffer reports an invalid parameter even
// for type 0xDEAD. The path lists ETHERNET, then PAYLOAD for type 0xBEEF, giving a PathCount of 1
// or 2.
int Summary(const Frame& frame, void* out, DWORD outLength) {
  if (outLength < sizeof(ZV_PACKET_SUMMARY)) return PS_INVALID_PARAMETER;
  if (TypeOf(frame) == kUnsummarisableType) return PS_INVALID_PACKET;
  auto* summary = static_cast<ZV_PACKET_SUMMARY*>(out);
  MacText(summary->Source, sizeof summary->Source, frame.header + 6);
  MacText(summary->Destination, sizeof summary->Destination, frame.header);
  std::snprintf(summary->Summary, sizeof summary->Summary, "Probe type 0x%04X", TypeOf(frame));
  std::snprintf(summary->Protocol, sizeof summary->Protocol, "%s", TypeOf(frame) == kPayloadType ? "PAYLOAD" : "ETHERNET");
  summary->PathHandles[0] = g_ethernet;
  summary->PathCount = 1;
  if (TypeOf(frame) == kPayloadType) summary->PathHandles[summary->PathCount++] = g_payload;
  return PS_SUCCESS;
}

// Offsets and lengths are in bits from the frame start; the text is truncated to the node's
// FieldText.Size.
ZV_PACKET_FIELD_NODE* Node(PROTOCOL_HANDLE protocol, const char* text, DWORD bitOffset, DWORD bitLength) {
  ZV_PACKET_FIELD_NODE* node = nullptr;
  g_host->PsAllocateProtocolFieldNode(protocol, &node);
  std::snprintf(node->FieldText.Data, node->FieldText.Size, "%s", text);
  node->BitOffset = bitOffset;
  node->BitLength = bitLength;
  return node;
}

// The key and its value are copied into the node's Reserved bytes; nodes never passed through here
// carry no key.
ZV_PACKET_FIELD_NODE* Keyed(ZV_PACKET_FIELD_NODE* node, const ZV_FIELD_KEY& key, uint64_t number = 0) {
  const ZV_FIELD_NODE_KEY value{&key, number, 0, 0};
  std::memcpy(node->Reserved, &value, sizeof value);
  return node;
}

// Bit ranges: destination 0-47, source 48-95, type 96-111, with Type High as the type's first 8
// bits. Only the type node carries a number, the type itself.
ZV_PACKET_FIELD_NODE* HeaderTree(const Frame& frame) {
  ZV_PACKET_FIELD_NODE* top = Keyed(Node(g_ethernet, "Probe Header", 0, kHeaderBytes * 8), kProbeKey);
  ZV_PACKET_FIELD_NODE* destination = Keyed(Node(g_ethernet, "Destination", 0, 48), kDestinationKey);
  ZV_PACKET_FIELD_NODE* source = Keyed(Node(g_ethernet, "Source", 48, 48), kSourceKey);
  ZV_PACKET_FIELD_NODE* type = Keyed(Node(g_ethernet, "Type", 96, 16), kTypeKey, TypeOf(frame));
  type->FirstChild = Node(g_ethernet, "Type High", 96, 8);
  top->FirstChild = destination;
  destination->Next = source;
  source->Next = type;
  return top;
}

// FieldTree calls this only when length exceeds 14, so payloadBits is positive; an 80-byte frame
// gives 528 bits starting at bit 112. Marker sits at bit 120 with zero length.
ZV_PACKET_FIELD_NODE* PayloadTree(DWORD length) {
  const DWORD payloadBits = (length - kHeaderBytes) * 8;
  ZV_PACKET_FIELD_NODE* top = Node(g_payload, "Probe Payload", kHeaderBytes * 8, payloadBits);
  ZV_PACKET_FIELD_NODE* first = Node(g_payload, "First Byte", kHeaderBytes * 8, 8);
  ZV_PACKET_FIELD_NODE* marker = Node(g_payload, "Marker", (kHeaderBytes + 1) * 8, 0);
  ZV_PACKET_FIELD_NODE* whole = Node(g_payload, "Whole Payload", kHeaderBytes * 8, payloadBits);
  top->FirstChild = first;
  first->Next = marker;
  marker->Next = whole;
  return top;
}

// out receives a pointer to the first top-level node; the payload tree, when present, is that
// node's next sibling.
int FieldTree(const Frame& frame, void* out, DWORD outLength) {
  if (outLength < sizeof(ZV_PACKET_FIELD_NODE*)) return PS_INVALID_PARAMETER;
  ZV_PACKET_FIELD_NODE* tree = HeaderTree(frame);
  if (TypeOf(frame) == kPayloadType && frame.length > kHeaderBytes) tree->Next = PayloadTree(frame.length);
  *static_cast<ZV_PACKET_FIELD_NODE**>(out) = tree;
  return PS_SUCCESS;
}

// Child-protocol queries are answered even without a packet context, reporting zero bytes used.
// Filter queries accept every frame. Summary and tree queries also need an output buffer, and any
// other code is reported as unsupported.
int Query(void* context, DWORD code, const void*, DWORD, void* out, DWORD outLength, DWORD* used) {
  if (code == PA_QUERY_CHILD_PROTOCOLS) {
    if (used != nullptr) *used = 0;
    return PS_SUCCESS;
  }
  if (context == nullptr) return PS_INVALID_PARAMETER;
  const Frame& frame = *static_cast<const Frame*>(context);
  if (code == PA_QUERY_FILTER_PACKET) return PS_SUCCESS;
  if (out == nullptr) return PS_INVALID_PARAMETER;
  if (code == PA_QUERY_SUMMARY) return Summary(frame, out, outLength);
  if (code == PA_QUERY_FIELD_TREE) return FieldTree(frame, out, outLength);
  return PS_UNSUPPORTED_QUERY;
}

// Only ETHERNET answers field-key queries, and only with no packet context. What is written is the
// array's address, pointer-sized, not the keys themselves.
int QueryEthernet(void* context, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* used) {
  if (context != nullptr || code != PA_QUERY_FIELD_KEYS) return Query(context, code, in, inLength, out, outLength, used);
  const ZV_FIELD_KEY* const* keys = kEthernetKeys;
  if (out == nullptr || outLength < sizeof keys) return PS_INVALID_PARAMETER;
  std::memcpy(out, &keys, sizeof keys);
  if (used != nullptr) *used = sizeof keys;
  return PS_SUCCESS;
}

// Stub handlers that accept every call.
int Bind() { return PS_SUCCESS; }
int Unused() { return PS_SUCCESS; }
int UnusedWithArguments(void*, void*, void*) { return PS_SUCCESS; }

// Both protocols share Analyze and FreeContext and differ only in name and query handler. The
// structure starts zeroed and the name is truncated to its field.
int Register(PROTOCOL_HANDLE* handle, const char* name, PS_QUERY_HANDLER query) {
  PROTOCOL_ANALYST_CHARACTERISTICS characteristics{};
  std::snprintf(characteristics.ProtocolName, sizeof characteristics.ProtocolName, "%s", name);
  characteristics.MajorVersion = 1;
  characteristics.MinorVersion = 1;
  characteristics.BindHandler = Bind;
  characteristics.ReservedHandler1 = Unused;
  characteristics.AnalyzeHandler = Analyze;
  characteristics.FreeContextHandler = FreeContext;
  characteristics.ReservedHandler2 = UnusedWithArguments;
  characteristics.QueryHandler = query;
  characteristics.Description = name;
  return g_host->PsRegisterProtocol(handle, &characteristics);
}

}  // namespace

// g_host is stored before registering because Register calls through it. If ETHERNET fails its
// status is returned and PAYLOAD is not registered.
ZV_DECODER_EXPORT int PsProtocolAnalystLoad(PROTOCOL_ANALYST_HOST* host) {
  g_host = host;
  int status = Register(&g_ethernet, "ETHERNET", QueryEthernet);
  return status != PS_SUCCESS ? status : Register(&g_payload, "PAYLOAD", Query);
}

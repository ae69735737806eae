// The decoder plug-in interface: the records and functions shared by the host program
// and every decoder library. Records that cross a file or the capture driver are
// byte-packed with fixed sizes; records that hold pointers keep their field order with
// native sizes and natural alignment, so byte counts derived from them are sizeof/offsetof.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/driver/driver_interface.h"

// ---------------------------------------------------------------------------------------
// Status codes
enum : int {
  PS_SUCCESS = 0,
  PS_FAILURE = 1,
  PS_UNSUPPORTED_SYSTEM = 2,
  PS_NOT_INITIALIZED = 3,
  PS_CANNOT_OPEN_DRIVER = 4,
  PS_CANNOT_QUERY_DRIVER_MODE = 5,
  PS_ENUMERATE_ADAPTERS_FAILED = 6,
  PS_NO_ADAPTERS = 7,
  PS_CAPTURE_RUNNING = 8,
  PS_INSUFFICIENT_MEMORY = 9,
  PS_NO_ADAPTER_SELECTED = 10,
  PS_DRIVER_REFUSED = 11,
  PS_TIMEOUT = 12,
  PS_NOT_FOUND = 13,
  PS_PROTOCOL_NOT_FOUND = 14,
  PS_INVALID_PACKET = 15,
  PS_UNSUPPORTED_QUERY = 16,
  PS_INVALID_PARAMETER = 17,
  PS_PACKET_DROPPED = 18,
  PS_BUFFER_TOO_SMALL = 19,
  PS_PROTOCOL_EXISTS = 20,
  PS_ADAPTER_NOT_OPEN = 21,
  PS_DRIVER_VERSION = 22,
  PS_CANNOT_CREATE_FILE = 23,
  PS_CANNOT_OPEN_DATA_FILE = 24,
};

// ---------------------------------------------------------------------------------------
// Query codes
enum : DWORD {
  PA_QUERY_SUMMARY = 1,
  PA_QUERY_FIELD_TREE = 2,
  PA_QUERY_FILTER_PACKET = 3,
  PA_QUERY_CHILD_PROTOCOLS = 131,
  PA_QUERY_RESERVED = 132,
  PA_QUERY_SET_FILTER_TABLE = 133,
  PA_QUERY_GET_FILTER_TABLE = 134,
  PA_QUERY_SET_FILTER_ENABLE = 135,
  PA_QUERY_GET_FILTER_ENABLE = 136,
  PA_QUERY_FIELD_KEYS = 137,       // protocol level: the protocol's field keys
  PA_QUERY_ETHERTYPE_NAME = 209,   // Ethernet
  PA_QUERY_BIND_PORT = 209,        // TCP, UDP
  PA_QUERY_ETHERTYPE_TABLE = 210,  // Ethernet
  PA_QUERY_IP_PROTOCOL_NAME = 211, // IP
  PA_QUERY_IP_PROTOCOL_TABLE = 212,// IP
};

// The input of PA_QUERY_FIELD_TREE may be this record (input length 8) instead of the
// plain DWORD start offset: a decoder that reads only the start offset still answers.
struct ZV_FIELD_TREE_REQUEST {
  DWORD StartOffset;
  DWORD Flags;  // ZV_FIELD_TREE_...
};
enum : DWORD {
  // Only the nodes' keys, protocols, extents and links will be read: their FieldProtocol,
  // FieldName and FieldText may stay empty, except the text a text key's value lies in.
  ZV_FIELD_TREE_KEYS_ONLY = 1,
};
constexpr DWORD PA_QUERY_PROTOCOL_LEVEL_BIT = 0x80;  // codes with this bit are never forwarded

// Host interface version: major in the high half.
constexpr WORD ZV_HOST_MAJOR_VERSION = 1;
constexpr WORD ZV_HOST_MINOR_VERSION = 6;

// ---------------------------------------------------------------------------------------
// Byte-packed records (files, driver)
#pragma pack(push, 1)

// Display attributes of a protocol or protocol tree node; stored byte for byte in profiles.
struct ZV_PROTOCOL_ATTRIBUTE {
  BYTE Reserved0[4];
  DWORD TextColor;  // COLORREF 0x00BBGGRR
  BYTE Reserved8;
  BYTE MarkSubProtocols;
  BYTE Reserved10;
  BYTE Disabled;
  BYTE Reserved12[32];
};
static_assert(sizeof(ZV_PROTOCOL_ATTRIBUTE) == 44);

// Address flags (low byte of Flags).
enum : DWORD {
  ZV_ADDRESS_SYSTEM = 1,
  ZV_ADDRESS_READ_ONLY = 2,
  ZV_ADDRESS_ANY = 4,
};
// Address types.
enum : DWORD {
  ZV_ADDRESS_NONE = 0,
  ZV_ADDRESS_MAC = 1,
  ZV_ADDRESS_IP = 2,
};

struct ZV_NETWORK_ADDRESS {
  DWORD AddressType;
  DWORD Flags;
  BYTE Address[14];
  char Name[64];
  char AddressDescription[105];
};
static_assert(sizeof(ZV_NETWORK_ADDRESS) == 191);

struct ZV_ETHERNET_FILTER {
  BYTE Mode;  // 0 include (discards what matches), other values exclude
  ZV_NETWORK_ADDRESS Station1;
  ZV_NETWORK_ADDRESS Station2;
  LONG Direction;  // 0 either way, 1 Station1 -> Station2, 2 Station2 -> Station1
  WORD FilterType;
};
typedef ZV_ETHERNET_FILTER ZV_IP_FILTER;
static_assert(sizeof(ZV_ETHERNET_FILTER) == 389);

#pragma pack(pop)

// ---------------------------------------------------------------------------------------
// In-memory records with native pointers

// A shared, reference-counted buffer handle.
template <typename T>
struct bufferPtr {
  DWORD* ReferenceCount;
  T* Data;
  DWORD Size;
};

// The host's growable array (as it crosses the interface).
template <typename T>
struct Array {
  int GrowthStep;
  T* Items;
  int Capacity;
  int Count;
};

struct ZV_ADAPTER_OPEN_BLOCK;  // engine-private; decoders only test for its presence

// A captured, loaded or composed frame. One allocation: the fixed part, the capture
// header and the frame bytes, plus one spare byte.
struct ZV_CATPURE_DATA_PACKET {
  ZV_ADAPTER_OPEN_BLOCK* Adapter;  // empty for connection-monitor packets
  int ReferenceCount;
  DWORD Color;
  DWORD FillCounter;
  BYTE Reserved[16];
  ZV_CAPTURE_HEADER Header;
  BYTE Frame[1];  // Header.CapturedLength bytes, then the spare byte
};
typedef ZV_CATPURE_DATA_PACKET CAPTURE_CONNECTION_PACKET;
// Bytes allocated for a packet whose frame holds capturedLength bytes.
constexpr size_t ZvPacketAllocationSize(size_t capturedLength) {
  return offsetof(ZV_CATPURE_DATA_PACKET, Frame) + capturedLength + 1;
}

struct ZV_PROTOCOL_NODE;
struct PROTOCOL_ANALYST_CHARACTERISTICS;
typedef PROTOCOL_ANALYST_CHARACTERISTICS* PROTOCOL_HANDLE;

typedef int (*PS_BIND_HANDLER)(void);
typedef int (*PS_RESERVED_HANDLER1)(void);
typedef int (*PS_ANALYZE_HANDLER)(PROTOCOL_HANDLE parent, void* parentContext, const BYTE* data,
                                  DWORD length, void** context);
typedef int (*PS_FREE_CONTEXT_HANDLER)(void* context);
typedef int (*PS_RESERVED_HANDLER2)(void*, void*, void*);
typedef int (*PS_QUERY_HANDLER)(void* context, DWORD code, const void* in, DWORD inLength,
                                void* out, DWORD outLength, DWORD* used);

struct PROTOCOL_ANALYST_CHARACTERISTICS {
  char ProtocolName[260];
  WORD MajorVersion;
  WORD MinorVersion;
  PS_BIND_HANDLER BindHandler;
  PS_RESERVED_HANDLER1 ReservedHandler1;
  PS_ANALYZE_HANDLER AnalyzeHandler;
  PS_FREE_CONTEXT_HANDLER FreeContextHandler;
  PS_RESERVED_HANDLER2 ReservedHandler2;
  PS_QUERY_HANDLER QueryHandler;
  const char* Description;
};
// Bytes copied at registration from a record of version 1.0 (no Description).
constexpr size_t ZV_CHARACTERISTICS_V10_SIZE = offsetof(PROTOCOL_ANALYST_CHARACTERISTICS, Description);

// Every analysis context of a delivered decoder begins with this.
struct ZV_CONTEXT_HEAD {
  PROTOCOL_HANDLE ChildProtocol;
  void* ChildContext;
};

constexpr int ZV_SUMMARY_TEXT = 256;
constexpr int ZV_MAX_PATH_ENTRIES = 256;

struct ZV_PACKET_SUMMARY {
  char Source[ZV_SUMMARY_TEXT];
  char Destination[ZV_SUMMARY_TEXT];
  char Summary[ZV_SUMMARY_TEXT];
  char Protocol[ZV_SUMMARY_TEXT];
  PROTOCOL_HANDLE PathHandles[ZV_MAX_PATH_ENTRIES];
  DWORD PathCount;
  DWORD PathOffsets[ZV_MAX_PATH_ENTRIES];
};

constexpr DWORD ZV_FIELD_TEXT_SIZE = 1024;

struct ZV_PACKET_FIELD_NODE {
  bufferPtr<char> FieldProtocol;
  bufferPtr<char> FieldName;
  bufferPtr<char> FieldText;
  DWORD BitLength;
  DWORD BitOffset;
  ZV_PACKET_FIELD_NODE* Next;
  ZV_PACKET_FIELD_NODE* FirstChild;
  const char* Reference;
  PROTOCOL_HANDLE Protocol;
  BYTE Reserved[24];  // a ZV_FIELD_NODE_KEY, all zero when the node has no key
};

// ---------------------------------------------------------------------------------------
// Field keys: a stable lower-case dotted name ("ip.src") and a typed value on a field
// node, so filters and field exports can find fields without reading their texts.

// What a key's value is and where it is kept.
enum : DWORD {
  ZV_FIELD_PROTOCOL = 0,  // no value: the node only marks the protocol ("ip")
  ZV_FIELD_UNSIGNED = 1,  // Number
  ZV_FIELD_IPV4 = 2,      // Number, the address in host order
  ZV_FIELD_HARDWARE = 3,  // the node's frame bytes (6 for Ethernet)
  ZV_FIELD_IPV6 = 4,      // the node's frame bytes (16)
  ZV_FIELD_BYTES = 5,     // the node's frame bytes
  ZV_FIELD_TEXT = 6,      // FieldText[TextOffset, TextOffset + TextLength)
  ZV_FIELD_TIME = 7,      // Number, 100 ns units since 1601-01-01 UTC (the host's frame.time)
};

// A key, defined once as a static record of the library that sets it. A key that also
// answers to an either-side key (ip.src and ip.dst to ip.addr) points at that key's record.
struct ZV_FIELD_KEY {
  const char* Key;          // "ip.src"
  DWORD Type;               // ZV_FIELD_*
  const char* Description;  // "Source Address"
  const ZV_FIELD_KEY* Either;
};

// The layout of ZV_PACKET_FIELD_NODE::Reserved when the node carries a key. The answer to
// PA_QUERY_FIELD_KEYS (protocol level) is a pointer to the protocol's first key pointer;
// the list ends with an empty pointer.
struct ZV_FIELD_NODE_KEY {
  const ZV_FIELD_KEY* Key;
  uint64_t Number;
  DWORD TextOffset;
  DWORD TextLength;
};
static_assert(sizeof(ZV_FIELD_NODE_KEY) == sizeof(ZV_PACKET_FIELD_NODE::Reserved));

// One row of the Ethernet decoder's type table (the answer to PA_QUERY_ETHERTYPE_TABLE
// points at the first row); the last row's Name is the empty text.
struct ZV_ETHERTYPE_ENTRY {
  WORD Ethertype;  // host order
  WORD Reserved;
  const char* Name;
};

// One row of the IP decoder's protocol-number table (the answer to
// PA_QUERY_IP_PROTOCOL_TABLE points at the first row); the last row's Keyword is empty.
struct ZV_IP_PROTOCOL_ENTRY {
  BYTE First;  // the number, or the first of a range
  BYTE Last;   // the last of a range, 0 for a single number
  const char* Keyword;
  const char* Description;
};

// Input of PA_QUERY_BIND_PORT on "TCP" and "UDP".
struct ZV_BIND_PORT_REQUEST {
  WORD Port;  // host order
  WORD Reserved;
  const char* ProtocolName;
};

struct ZV_DEVICE_REQUEST {
  DWORD Size;  // must be sizeof(ZV_DEVICE_REQUEST)
  void* InBuffer;
  DWORD InLength;
  void* OutBuffer;
  DWORD OutLength;
  DWORD BytesReturned;
  DWORD IoControlCode;
  DWORD Result;
};

// Capture instances (receivers of captured packets).
typedef int (*PS_PACKET_CALLBACK)(void* userData, ZV_CATPURE_DATA_PACKET* packet);
struct ZV_CAPTURE_LISTENER {
  PS_PACKET_CALLBACK Callback;
  DWORD Value;
};
struct ZV_CAPTURE_INSTANCE {
  PS_PACKET_CALLBACK Callback;
  DWORD Value;
  void* UserData;
};

// Connection listeners (receivers of connection-monitor packets).
typedef int (*PS_CONNECTION_CALLBACK)(void* userData, CAPTURE_CONNECTION_PACKET* packet);

struct PROTOCOL_ANALYST_HOST {
  WORD MajorVersion;
  WORD MinorVersion;
  int (*PsRegisterProtocol)(PROTOCOL_HANDLE* handle, const PROTOCOL_ANALYST_CHARACTERISTICS* characteristics);
  const char* (*PsGetErrorText)(DWORD status);
  int (*PsRegisterPacketListener)(const ZV_CAPTURE_LISTENER* request, void* userData,
                                  ZV_CAPTURE_INSTANCE** instance);
  int (*PsUnregisterPacketListener)(ZV_CAPTURE_INSTANCE* instance);
  int (*PsReferencePacket)(ZV_CATPURE_DATA_PACKET* packet);
  int (*PsDereferencePacket)(ZV_CATPURE_DATA_PACKET* packet);
  int (*PsFindProtocol)(PROTOCOL_HANDLE* handle, const char* name);
  int (*PsAllocateFieldNode)(ZV_PACKET_FIELD_NODE** node);
  int (*PsFreeFieldNodes)(ZV_PACKET_FIELD_NODE* node, BYTE children, BYTE siblings);
  int (*PsAllocateProtocolFieldNode)(PROTOCOL_HANDLE protocol, ZV_PACKET_FIELD_NODE** node);
  int (*PsGetCurrentPacket)(ZV_CATPURE_DATA_PACKET** packet);
  int (*PsSetPacketFlags)(BYTE flags);
  int (*PsGetPacketFlags)(BYTE* flags);
  int (*PsAddProtocolPath)(PROTOCOL_HANDLE protocol, DWORD headerLength);
  int (*PsRegisterConnectionListener)(PS_CONNECTION_CALLBACK callback, void* userData);
  int (*PsUnregisterConnectionListener)(PS_CONNECTION_CALLBACK callback);
  int (*PsReferenceConnectionPacket)(CAPTURE_CONNECTION_PACKET* packet);
  int (*PsDereferenceConnectionPacket)(CAPTURE_CONNECTION_PACKET* packet);
  int (*PsDeviceIoControl)(ZV_DEVICE_REQUEST* request);
  int (*PsSetMacAddresses)(PROTOCOL_HANDLE protocol, const BYTE* source, const BYTE* destination,
                           DWORD payloadLength);
  int (*PsSetIpAddresses)(PROTOCOL_HANDLE protocol, DWORD source, DWORD destination, DWORD payloadLength);
  int (*PsSetPorts)(PROTOCOL_HANDLE protocol, WORD source, WORD destination, DWORD payloadLength);
  int (*PsReserved)(void*, void*, void*, void*);
  ZV_PROTOCOL_NODE* ProtocolTree;
};

// The one export of every decoder library.
typedef int (*PS_PROTOCOL_ANALYST_LOAD)(PROTOCOL_ANALYST_HOST* host);
#define ZV_DECODER_EXPORT extern "C" __attribute__((visibility("default")))

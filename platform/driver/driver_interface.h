// What crosses the capture driver's boundary and is shared with the decoder interface:
// the integer types of its records, the medium types, the capture header in front of
// every frame, and the filter requests decoders send down. Byte-packed records keep their
// sizes (static_assert).
#pragma once

#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;

// Medium types of a packet's capture header.
enum : DWORD {
  ZV_MEDIUM_802_3 = 0,
  ZV_MEDIUM_WAN = 3,
  ZV_MEDIUM_CONNECTION_IP = 15,
  ZV_MEDIUM_CONNECTION_TCP = 16,
  ZV_MEDIUM_CONNECTION_UDP = 17,
};

// Filter requests a decoder sends to the driver's main device; the driver keeps them as
// given.
enum : DWORD {
  ZV_IOCTL_ETHERNET_FILTER_ENABLE = 0x80001D44,
  ZV_IOCTL_ETHERNET_FILTER_TABLE = 0x80001D4C,
  ZV_IOCTL_IP_FILTER_ENABLE = 0x80001D54,
  ZV_IOCTL_IP_FILTER_TABLE = 0x80001D5C,
};

#pragma pack(push, 1)

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// The capture header the driver delivers in front of every frame.
struct ZV_CAPTURE_HEADER {
  FILETIME TimeStamp;
  DWORD CaptureWord1;
  DWORD CaptureWord2;
  DWORD MediumType;
  DWORD CapturedLength;
};
static_assert(sizeof(ZV_CAPTURE_HEADER) == 24);

#pragma pack(pop)

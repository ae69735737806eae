// IPv6 extension headers (RFC 8200 section 4): the walk from the fixed header to the
// upper-layer header, and the nodes of each extension header.
#pragma once

#include "sdk/decoder.h"

namespace zv::ipv6decode {

constexpr DWORD kFixedHeaderLength = 40;
constexpr DWORD kMostExtensionHeaders = 16;  // a longer chain is shown as malformed

struct ExtensionHeader {
  BYTE kind;      // the next-header value that announced it (0, 43, 44, 60)
  DWORD offset;   // in the datagram
  DWORD length;   // bytes
};

// What the walk found. The upper layer starts at upperOffset with protocol upperProtocol.
struct ExtensionChain {
  ExtensionHeader headers[kMostExtensionHeaders];
  DWORD count;
  BYTE upperProtocol;
  DWORD upperOffset;
  DWORD finalDestinationOffset;  // of the address a checksum's pseudo-header uses
  BYTE cutShort;                 // a header did not fit the datagram; upperOffset is where it began
  BYTE tooMany;                  // the walk stopped after kMostExtensionHeaders headers
  BYTE fragment;                 // a fragment header with an offset or more fragments
  WORD fragmentOffset;           // in 8-byte units
};

// Walks the extension headers after the fixed header of `datagram`.
ExtensionChain WalkExtensions(const decoder::FrameView& datagram);

const char* ExtensionHeaderName(BYTE kind);

// One node per extension header under `top`, with its fields.
void DescribeExtensions(const decoder::FrameView& datagram, const ExtensionChain& chain, decoder::FieldTree& tree,
                        decoder::FieldNode* top);

}  // namespace zv::ipv6decode

// The IP layer's analysis context and the helpers its field tree is built from.
#pragma once

#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

struct IpContext {
  decoder::LayerContext layer;
  BYTE header[20];      // the fixed header as in the frame
  BYTE options[40];     // the options, optionsLength bytes
  DWORD optionsLength;  // header length - 20
  DWORD payloadLength;  // total length - header length, as the header claims
};

// "Normal Service", or the first type-of-service bit set of 0x10, 0x08, 0x04, 0x02.
const char* TypeOfServiceName(BYTE tos);
// The 13-bit fragment offset.
WORD FragmentOffset(const IpContext& ip);
// The 4 bytes at `offset` of the header, as stored in the frame (network order).
DWORD HeaderAddress(const IpContext& ip, DWORD offset);

// One node per option, appended to the top node's fields; the options start at byte 20
// of the layer.
void DescribeIpOptions(const decoder::FrameView& options, decoder::FieldTree& tree, decoder::FieldNode* top);

}  // namespace zv::tcpipdecode

// The TCP layer's analysis context and the helpers its texts are built from.
#pragma once

#include "decoders/tcpipdecode/connection_record.h"
#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

struct TcpContext {
  decoder::LayerContext layer;
  BYTE connection;  // 1 for a packet the connection monitor delivered
  ConnectionRecord record;  // connection packets only
  BYTE header[20];          // ordinary frames: the fixed header as in the frame
  BYTE options[40];
  DWORD optionsLength;
};

// The names of the flags set among bits 0 to 5, lowest bit first, each followed by a space.
decoder::FixedText<32> TcpFlagsText(BYTE flags);

// One node per option, appended to the top node's fields; the options start at byte 20
// of the layer.
void DescribeTcpOptions(const decoder::FrameView& options, decoder::FieldTree& tree, decoder::FieldNode* top);

}  // namespace zv::tcpipdecode

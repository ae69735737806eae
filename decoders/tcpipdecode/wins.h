// The WINS field tree's question and resource record sections.
#pragma once

#include "decoders/tcpipdecode/tcpipdecode.h"

namespace zv::tcpipdecode {

// The sections from byte 12, as many records as the counts announce and the message
// holds; a record that runs beyond the message ends the walk.
void DescribeWinsSections(const decoder::FrameView& message, decoder::FieldTree& tree, decoder::FieldNode* top);

}  // namespace zv::tcpipdecode

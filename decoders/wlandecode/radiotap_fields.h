// The walk over a radiotap header's present fields (radiotap.org: the defined fields and
// their alignment and size), shared by the analysis (the values the summary shows) and
// the field tree (a node per field).
#pragma once

#include "sdk/decoder.h"

namespace zv::wlandecode {

// Keys of the fields the walk shows; listed by the radiotap protocol.
extern const decoder::FieldKey kMacTimeKey;
extern const decoder::FieldKey kFlagsKey;
extern const decoder::FieldKey kRateKey;
extern const decoder::FieldKey kFrequencyKey;
extern const decoder::FieldKey kChannelFlagsKey;
extern const decoder::FieldKey kSignalKey;
extern const decoder::FieldKey kNoiseKey;
extern const decoder::FieldKey kAntennaKey;

// The values the summary shows, when the header has them.
struct RadiotapSummary {
  bool hasFlags;
  bool hasRate;
  bool hasChannel;
  bool hasSignal;
  BYTE flags;
  BYTE rate;  // in 500 kb/s
  WORD frequency;
  WORD channelFlags;
  signed char signal;  // dBm
};

struct RadiotapWalk {
  DWORD presentWords;  // present bitmaps read (each 4 bytes from offset 4)
  bool stoppedEarly;   // a bitmap or field ran past the header's length
  RadiotapSummary found;
};

// Walks the present bitmaps and fields of `header` (its bytes up to its length field).
// With a tree, each field the walk reaches becomes a node under `top`; a field it does not
// know ends the walk with a node saying so.
RadiotapWalk WalkRadiotap(const decoder::FrameView& header, decoder::FieldNode* top, decoder::FieldTree* tree);

// " 54.0 Mb/s, 2437 MHz, -40 dBm": the values found, each with its leading space.
decoder::FixedText<96> RadiotapSummaryText(const RadiotapSummary& found);

}  // namespace zv::wlandecode

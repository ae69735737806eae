// NetBIOS names in name service messages: labels like DNS names, the first label in the
// first-level encoding (two letters per byte of the 16-byte name), pointers to earlier
// names of the message.
#pragma once

#include "sdk/decoder.h"

namespace zv::tcpipdecode {

struct NetbiosName {
  decoder::FixedText<320> text;  // decoded bytes below 0x20 as "<%02X>", labels joined with "."
  DWORD end;      // the first byte after the name where it stands (after its pointer, if any)
  bool complete;  // false when the name runs beyond the message
};

// Reads the name at `offset`. Only pointers that lead backwards are followed, and at most
// a few of them, so a pointer to itself or a loop ends the name.
NetbiosName ReadNetbiosName(const decoder::FrameView& message, DWORD offset);

}  // namespace zv::tcpipdecode

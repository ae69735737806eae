// Which bytes of a frame a decoded field covers. A field node gives its place in bits;
// selection covers every byte the field touches (length rounded up), colouring only its
// whole bytes (length rounded down). Every range is clamped to the frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/zvsdk.h"

struct ByteRange {
  size_t first = 0;
  size_t count = 0;  // 0: nothing
  bool Contains(size_t position) const { return position >= first && position - first < count; }
};

// The bytes a selection of the field covers: from BitOffset / 8 for ceil(BitLength / 8)
// bytes, one byte when the length is 0; clamped to the frame (empty when it starts past it).
ByteRange FieldSelectionBytes(const ZV_PACKET_FIELD_NODE& field, size_t frameLength);
// The bytes the field colours in the hex view: from BitOffset / 8 for BitLength / 8 bytes,
// clamped to the frame.
ByteRange FieldColourBytes(const ZV_PACKET_FIELD_NODE& field, size_t frameLength);

// The field that a byte belongs to most closely: among every node of the tree (in tree
// order: a node, its children, then its next sibling) whose selection bytes, unclamped,
// contain the position, the one with the fewest bytes; on equal counts the later one.
// Null when none does.
const ZV_PACKET_FIELD_NODE* SmallestFieldAt(const ZV_PACKET_FIELD_NODE* tree, size_t position);

// The top-level node whose colour bytes contain the position; the last such node wins.
// Null when none does.
const ZV_PACKET_FIELD_NODE* ColouringFieldAt(const ZV_PACKET_FIELD_NODE* tree, size_t position, size_t frameLength);

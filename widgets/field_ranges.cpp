/*
 * Maps decoded packet fields, whose places are given in bits, to byte ranges of a frame, and finds
 * the field that covers a given byte. The selection and colouring ranges both go through Clamp,
 * which cuts a range at the end of the frame. SmallestFieldAt walks every node of the field tree,
 * while ColouringFieldAt follows only the top-level chain of Next links.
 */
#include "widgets/field_ranges.h"

#include <algorithm>
#include <vector>

namespace {

// Keeps the start and shortens the count to what is left of the frame: a first of 10 with a count
// of 8 in a 14-byte frame gives {10, 4}. A start at or past the end gives the empty {0, 0}.
ByteRange Clamp(uint64_t first, uint64_t count, size_t frameLength) {
  if (first >= frameLength) return {};
  return ByteRange{static_cast<size_t>(first), static_cast<size_t>(std::min<uint64_t>(count, frameLength - first))};
}

uint64_t SelectionByteCount(const ZV_PACKET_FIELD_NODE& field) {
  // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2 bytes, and 0 bits give 0.
  return (static_cast<uint64_t>(field.BitLength) + 7) / 8;
}

}  // namespace

ByteRange FieldSelectionBytes(const ZV_PACKET_FIELD_NODE& field, size_t frameLength) {
  // A zero-length field would give a count of 0 and select nothing, so it is widened to its first
  // byte.
  uint64_t count = field.BitLength == 0 ? 1 : SelectionByteCount(field);
  return Clamp(field.BitOffset / 8, count, frameLength);
}

ByteRange FieldColourBytes(const ZV_PACKET_FIELD_NODE& field, size_t frameLength) {
  // Rounds down, so a field shorter than 8 bits gets a count of 0, and Contains is false for every
  // position.
  return Clamp(field.BitOffset / 8, field.BitLength / 8, frameLength);
}

const ZV_PACKET_FIELD_NODE* SmallestFieldAt(const ZV_PACKET_FIELD_NODE* tree, size_t position) {
  const ZV_PACKET_FIELD_NODE* best = nullptr;
  uint64_t bestCount = 0;
  // Depth first without recursion: a hostile decoder may nest deeply.
  std::vector<const ZV_PACKET_FIELD_NODE*> pending;
  for (const ZV_PACKET_FIELD_NODE* node = tree; node != nullptr;) {
    uint64_t first = node->BitOffset / 8;
    uint64_t count = SelectionByteCount(*node);
    // The subtraction form avoids overflow in first + count. The <= makes a later node with the
    // same count replace an earlier one.
    if (position >= first && position - first < count && (best == nullptr || count <= bestCount)) {
      best = node;
      bestCount = count;
    }
    // The sibling is stacked before descending, so it is visited only after this node's whole
    // subtree.
    if (node->Next != nullptr) pending.push_back(node->Next);
    if (node->FirstChild != nullptr) {
      node = node->FirstChild;
    } else if (!pending.empty()) {
      node = pending.back();
      pending.pop_back();
    } else {
      node = nullptr;
    }
  }
  return best;
}

const ZV_PACKET_FIELD_NODE* ColouringFieldAt(const ZV_PACKET_FIELD_NODE* tree, size_t position, size_t frameLength) {
  const ZV_PACKET_FIELD_NODE* found = nullptr;
  for (const ZV_PACKET_FIELD_NODE* node = tree; node != nullptr; node = node->Next) {
    if (FieldColourBytes(*node, frameLength).Contains(position)) found = node;
  }
  return found;
}

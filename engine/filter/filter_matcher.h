// Testing packets against a compiled display filter. A matcher keeps the buffers one
// packet's fields are gathered in, so that after the first packets a test allocates
// nothing of its own; use one matcher per thread.
#pragma once

#include <cstdint>

#include "engine/filter/filter_program.h"
#include "engine/filter/packet_fields.h"
#include "sdk/zvsdk.h"

class FilterMatcher {
 public:
  // True when the packet passes the filter. `place` gives its frame.number and stream
  // (see packet_place.h). A packet the decoders cannot describe has only the host's keys.
  bool Matches(const FilterProgram& program, ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place);

  // The same test on a field tree the caller has (its first node; may be empty).
  bool MatchesTree(const FilterProgram& program, const ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place,
                   const ZV_PACKET_FIELD_NODE* first);

 private:
  bool Evaluate(const FilterProgram& program, size_t node) const;
  bool Holds(const FilterTest& test) const;

  PacketFields fields_;
};

// The packet's field tree, built now, gathered into `fields`, which keeps it until its
// next gathering. Builds no tree when `needsTree` is false (frame keys only).
void GatherPacketFields(PacketFields& fields, ZV_CATPURE_DATA_PACKET* packet, const PacketPlace& place,
                        bool needsTree);
